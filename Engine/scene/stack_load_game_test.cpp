// A save whose scene stack names a scene without a script, loaded while a
// game runs: refused as corrupt, by the scene's name, before anything of the
// running game is torn down.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fake_scene_context.h"
#include "load_save_fixture.h"
#include "scene/stack.h"
#include "scene/stack_host.h"

namespace {

using Strings = std::vector<std::string>;

// Runs a real stack on the load and save fixture, with two streams and a host whose set of missing
// scenes each test can change.
class StackLoadGame : public load_save_testing::LoadSaveFixture {
 protected:
  void SetUp() override {
    LoadSaveFixture::SetUp();
    Make();
    // The plain pointer is kept before ownership moves to the stack, so that tests can still ask
    // the factory what it made. It is valid only as long as the stack lives.
    auto made = std::make_unique<FakeContextFactory>();
    factory = made.get();
    StackHost host;
    // The set is read at each call, not copied, so a scene can go missing after the game was
    // saved.
    host.sceneExists = [this](const std::string& scene) { return !missing.contains(scene); };
    stack = std::make_unique<Stack>(std::move(made), manager.get(), std::move(host));
    StreamOptions kid;
    kid.captureInput = true;
    ASSERT_TRUE(stack->BeginStream("MainStream", "", "hall", 0, {}));
    ASSERT_TRUE(stack->BeginStream("Kid", "MainStream", "attic", 0, kid));
    stack->Update();
  }
  void TearDown() override {
    // The stack registered with the manager, so it goes before the base fixture is taken down.
    stack.reset();
    LoadSaveFixture::TearDown();
  }

  std::set<std::string> missing;
  FakeContextFactory* factory = nullptr;
  std::unique_ptr<Stack> stack;
};

TEST_F(StackLoadGame, ASaveNamingAMissingSceneIsRefusedAndTheGameGoesOn) {
  // Saved while no scene is missing; all the loads below read this one save.
  ASSERT_TRUE(manager->SaveGame("Good", false)) << manager->LastError();
  const Strings running = stack->GetStreamNames(true);
  ASSERT_EQ(running, (Strings{"MainStream", "Kid"}));

  const struct {
    std::set<std::string> missing;
    const char* named;
  } cases[] = {
      {{"hall"}, "the scene 'hall', which does not exist"},
      {{"attic"}, "the scene 'attic', which does not exist"},
      {{"attic", "hall"}, "the scene 'hall', which does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    missing = c.missing;
    events.clear();
    // Drops what the factory recorded so far, so the check at the end of the loop sees this load
    // only.
    factory->Take();
    EXPECT_FALSE(manager->LoadGame("Good"));
    EXPECT_NE(manager->LastError().find("Saved game is corrupted: " + SavePath("Good")), std::string::npos)
        << manager->LastError();
    EXPECT_NE(manager->LastError().find(c.named), std::string::npos) << manager->LastError();
    EXPECT_TRUE(events.empty()) << "nothing was torn down";
    EXPECT_FALSE(manager->IsLoading());
    EXPECT_EQ(stack->GetStreamNames(true), running);
    EXPECT_TRUE(factory->Take().empty()) << "no scene was loaded";
  }

  // A scene the running game does not use is not asked about.
  missing = {"cellar"};
  // The same save loads now, so the refusals above came from the missing scenes and left the save
  // usable.
  EXPECT_TRUE(manager->LoadGame("Good")) << manager->LastError();
}

}  // namespace
