/*
 * Runs Lua snippets against the script global "Game" and compares the printed results with the C++
 * state behind them. The fixture builds a GameHost whose functions read plain members, so a test
 * changes a member and the next evaluation sees it; the game-flow record and the load manager are
 * not made here but used from the base fixture. Script errors come back as text from the same
 * helpers, which is why the tests search for fragments of messages.
 */
#include "state/game_script.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/game_flow_record.h"
#include "base/names.h"
#include "load_save_fixture.h"
#include "lua_script.h"
#include "script/script_state.h"

namespace {

class GameScriptTest : public load_save_testing::LoadSaveFixture {
 protected:
  // The Game object is made before the Lua state, and TearDown drops the state first, so no script
  // can run against a Game that is gone.
  void SetUp() override {
    LoadSaveFixture::SetUp();
    Make();
    game = std::make_unique<Lua::Game>(MakeGameHost());
    state = std::make_unique<ScopedLuaState>(Lua::State::CreateAndInit(false, "Scene_SC"));
  }
  void TearDown() override {
    state.reset();
    game.reset();
    LoadSaveFixture::TearDown();
  }

  // The lambdas capture this and read the members when called, not when the host is built, so
  // tests may change them after SetUp.
  Lua::GameHost MakeGameHost() {
    Lua::GameHost host;
    host.gameFlow = &flow;
    host.debugMode = [this] { return debugMode; };
    host.fastConversation = [this] { return fastConvo; };
    host.clockFormat = [this] { return clockFormat; };
    host.loadName = [this] { return manager->LoadingName(); };
    host.mainSceneName = [this] { return scene; };
    // The key is upper-cased before the lookup, so entries of the autotext map must have
    // upper-case keys: 'homepage' finds HOMEPAGE, while 'Nowhere' gives no value and becomes a
    // script error.
    host.autotext = [this](const std::string& key) -> std::optional<std::string> {
      auto found = autotext.find(MakeUpperCopy(key));
      if (found == autotext.end()) return std::nullopt;
      return found->second;
    };
    // The text is recorded before the answer is given, so a refused link is counted in opened as
    // well.
    host.openLink = [this](const std::string& text) {
      opened.push_back(text);
      return openAnswer;
    };
    return host;
  }

  std::string Eval(const std::string& expression) { return EvalLua(state->L, expression); }
  std::string Run(const std::string& code) { return RunLua(state->L, code); }

  bool debugMode = false, fastConvo = false, openAnswer = true;
  int32_t clockFormat = 12;
  std::string scene;
  std::map<std::string, std::string> autotext{{"HOMEPAGE", "https://example.org/lantern"}};
  std::vector<std::string> opened;
  std::unique_ptr<Lua::Game> game;
  std::unique_ptr<ScopedLuaState> state;
};

TEST_F(GameScriptTest, TimeIsSplitFromTheStoryClockReadUnsigned) {
  // The second row is one of each unit: 86400000 + 3600000 + 60000 + 1500 ms gives 1 day, 1 hour,
  // 1 minute and 1.5 seconds. Seconds keep their fraction, and totalSeconds is the whole clock,
  // not a remainder.
  struct Case {
    uint32_t ms;
    const char* expected;
  } cases[] = {
      {0, "0 0 0 0 0"},
      {90061500, "1 1 1 1.5 90061.5"},
      {86399999, "0 23 59 59.999 86399.999"},
      // Beyond 2^31 ms (about 24.8 days) the clock goes on counting up.
      {2147483648u, "24 20 31 23.648 2147483.648"},
      {4294967295u, "49 17 2 47.295 4294967.295"},
  };
  for (const Case& c : cases) {
    // The record's field is signed, so 4294967295 is stored as -1; the expected 49 days show that
    // the reader turns it back into an unsigned count.
    flow.gameMilliseconds = static_cast<int32_t>(c.ms);
    EXPECT_EQ(Eval("(function(t) return table.concat({t.days, t.hours, t.minutes, t.seconds, t.totalSeconds}, ' ') "
                   "end)(Game.time)"),
              c.expected)
        << c.ms;
  }
  // Lua compares tables by identity, so false means two separate tables.
  EXPECT_EQ(Eval("Game.time == Game.time"), "false") << "a new table each time";
}

TEST_F(GameScriptTest, DifficultyIsReadAndSetByWord) {
  struct Case {
    const char* code;
    int16_t difficulty;  // after the code ran
    const char* error;   // a fragment; empty when none
  } cases[] = {
      {"Game.difficulty = 'SENIOR'", 2, ""},
      {"Game.difficulty = 'junior'", 0, ""},
      {"Game.difficulty = 'Senior'", 2, ""},
      {"Game.difficulty = 'expert'", 2, "difficulty must be set to \"senior\" or \"junior\""},
      {"Game.difficulty = 2", 2, "string expected, got number"},
      {"Game.time = 'x'", 2, "Game does not have field time"},
      {"Game.Difficulty = 'junior'", 2, "Game does not have field Difficulty"},
  };
  // The rows share one record and depend on their order: the third leaves 2 behind, and the
  // failing rows after it expect 2 because a rejected assignment must change nothing.
  for (const Case& c : cases) {
    const std::string error = Run(c.code);
    if (*c.error) EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
    else EXPECT_EQ(error, "") << c.code;
    EXPECT_EQ(flow.difficulty, c.difficulty) << c.code;
  }
  EXPECT_EQ(Eval("Game.difficulty"), "senior");
  flow.difficulty = 1;  // anything but 2 reads as junior
  EXPECT_EQ(Eval("Game.difficulty"), "junior");
}

TEST_F(GameScriptTest, SwitchesSceneAndClockFormatComeFromTheirOwners) {
  debugMode = true;
  clockFormat = 24;
  scene = "Gallery";
  EXPECT_EQ(Eval("tostring(Game.cheatMode) .. ' ' .. tostring(Game.fastConvo) .. ' ' .. Game.hourFormat .. ' ' .. "
                 "Game.environment"),
            "true false 24 Gallery");
  debugMode = false;
  fastConvo = true;
  scene.clear();
  // The brackets make an empty scene name visible; a nil there would raise an error in the
  // concatenation instead.
  EXPECT_EQ(Eval("tostring(Game.cheatMode) .. ' ' .. tostring(Game.fastConvo) .. ' [' .. Game.environment .. ']'"),
            "false true []");
  EXPECT_NE(Eval("Game.nothing").find("QV.Game does not have field 'nothing'"), std::string::npos);
  EXPECT_NE(Eval("Game[1]").find("string expected"), std::string::npos);
}

// Reads Game.loadName into its log while the savables load.
class LoadNameProbe : public Savable {
 public:
  LoadNameProbe(CLoadSave* manager, lua_State* L, std::vector<std::string>& seen)
      : Savable(manager), L_(L), seen_(seen) {}
  void OnSave(const std::string&) override { seen_.push_back("save " + EvalLua(L_, "Game.loadName")); }
  void OnLoad() override { seen_.push_back("load " + EvalLua(L_, "Game.loadName")); }

 private:
  lua_State* L_;
  std::vector<std::string>& seen_;
};

TEST_F(GameScriptTest, LoadNameIsTheGameBeingLoadedOnlyWhileItLoads) {
  std::vector<std::string> seen;
  LoadNameProbe probe(manager.get(), state->L, seen);
  ASSERT_TRUE(manager->SaveGame("Lamp Room", false)) << manager->LastError();
  EXPECT_EQ(Eval("Game.loadName"), "nil");
  // The save was made as "Lamp Room", so this also shows that a load finds its save in another
  // case.
  ASSERT_TRUE(manager->LoadGame("lamp room")) << manager->LastError();
  EXPECT_EQ(seen, (std::vector<std::string>{"save nil", "load lamp room"})) << "the name as the load was asked";
  EXPECT_EQ(Eval("Game.loadName"), "nil");

  // A load that is refused loads nothing and names nothing; a requested one
  // names its save.
  seen.clear();
  EXPECT_FALSE(manager->LoadGame("missing"));
  manager->RequestLoad("Lamp Room");
  manager->ProcessPendingLoad();
  // The log is read only after both attempts, so its single entry proves that the refused load
  // never reached OnLoad.
  EXPECT_EQ(seen, (std::vector<std::string>{"load Lamp Room"}));
  EXPECT_EQ(Eval("Game.loadName"), "nil");
}

TEST_F(GameScriptTest, ShowLinkOpensTheAutotextEntry) {
  EXPECT_EQ(Eval("Game:ShowLink('homepage')"), "true");
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/lantern"});
  openAnswer = false;
  // A dot call with Game passed explicitly is the same as a colon call.
  EXPECT_EQ(Eval("Game.ShowLink(Game, 'HOMEPAGE')"), "false") << "the desktop refused";
  EXPECT_NE(Eval("Game:ShowLink('Nowhere')").find("Autotext 'Nowhere' not found"), std::string::npos);
  EXPECT_NE(Eval("Game:ShowLink(5)").find("string expected"), std::string::npos);
  EXPECT_NE(Eval("Game.ShowLink({}, 'HOMEPAGE')").find("QV.Game expected"), std::string::npos);
  // Only the two calls that found their text reached the desktop; the three failing ones added
  // nothing.
  EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
