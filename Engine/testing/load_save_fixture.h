/*
 * Runs a CLoadSave against files on disk while the fixture stands in for the rest of the engine.
 * SetUp prepares the folder, the USER variable, the fake clock and the settings; the test then
 * calls Make, which joins a host from MakeHost with config. The host's callbacks hold the fixture
 * itself, so changes to title, flags or capture show at the next call without a new manager.
 * TestSavable gives the manager something to store and writes to the log it is handed.
 */
#pragma once
// A save/load manager over a temporary saved-games folder, with fakes for
// everything it asks of the engine: they record what was asked in `events`.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/engine_clock.h"
#include "base/game_flow_record.h"
#include "base/mem_iterator.h"
#include "base/output_buffer.h"
#include "fatal_trap.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "save/load_save.h"
#include "save/savable.h"

namespace load_save_testing {

inline uint32_t g_ticks = 0;
inline uint32_t Ticks() { return g_ticks; }

// Keeps one string in its own chunk and logs every call.
class TestSavable : public Savable {
 public:
  TestSavable(CLoadSave* manager, std::string key, std::string value, std::vector<std::string>& log)
      : Savable(manager), key_(std::move(key)), value(std::move(value)), log_(log) {}
  void OnSave(const std::string& saveName) override {
    log_.push_back("save " + key_ + " '" + saveName + "'");
    auto chunk = std::make_unique<OutputBuffer>(key_);
    *chunk << value;
    Store()->SetChunk(std::move(chunk), key_);
  }
  void OnLoad() override {
    log_.push_back("load " + key_ + (Manager()->IsLoading() ? " (loading)" : ""));
    OutputBuffer* chunk = Store()->GetChunk(key_);
    // A missing chunk leaves a marker text, so it can't be mistaken for a stored empty string.
    value = chunk ? MemIterator(*chunk, key_).ReadString() : "<none>";
  }

  std::string key_;
  std::string value;

 private:
  // Held by reference, so the log must outlive the savable.
  std::vector<std::string>& log_;
};

class LoadSaveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs apart; a repeat within one process gets the same
    // name, hence the removal first.
    folder = std::filesystem::temp_directory_path() /
             ("qv_save_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // savedUser stays empty when USER was unset, so TearDown can unset it again rather than leave
    // it blank.
    if (const char* user = std::getenv("USER")) savedUser = user;
    ::setenv("USER", "Tester", 1);
    g_ticks = 5000;
    platform::SetMonotonicSourceForTesting(&Ticks);
    StartEngineTimer();

    config.cheatSavePrefix = "Cheat";
    config.saveExtension = "sav";
    config.defaultSaveName = "My Game";
    config.savePromptFlag = "PROMPT_FL";
    config.autoSaveName = "Autosave";
    config.atticExtension = "att";
    config.atticSaveName = "Attic";
  }

  void TearDown() override {
    // The manager goes first, while its folder, clock and USER are still in place.
    manager.reset();
    platform::SetMonotonicSourceForTesting(nullptr);
    if (savedUser) ::setenv("USER", savedUser->c_str(), 1);
    else ::unsetenv("USER");
    std::filesystem::remove_all(folder);
  }

  LoadSaveHost MakeHost() {
    LoadSaveHost host;
    host.gameFlow = &flow;
    host.gameTitle = [this] { return title; };
    host.savedGamesFolder = [this] { return folder.string(); };
    // 40000 is above 32767, so a version part squeezed into a signed 16-bit number would turn
    // negative.
    host.fileVersion = [] { return std::array<uint16_t, 4>{1, 2, 3, 40000}; };
    host.levelName = [] { return std::string("Caf\xE9 \x80"); };
    // A name not seen before is added as false, so unlisted flags read as unset.
    host.flagIsSet = [this](const std::string& name) { return flags[name]; };
    host.captureViewport = [this] { return capture; };
    host.encodePng = [this](const CapturedImage& image) -> std::optional<std::string> {
      encoded.push_back(image);
      return "PNG" + std::to_string(image.width) + "x" + std::to_string(image.height);
    };
    host.clearForLoad = [this] { events.push_back("clear for load"); };
    host.resetRootTime = [this] { events.push_back("reset root time"); };
    host.startRequestedScenes = [this] { events.push_back("start scenes"); };
    host.startNewGame = [this] {
      events.push_back("new game");
      // Goes through the member at call time, which is null until Make has stored the new manager.
      manager->ResetSaveName();
    };
    host.showSaveName = [this](const std::string& name) { events.push_back("show " + name); };
    host.closeLoadDialog = [this] { events.push_back("close load dialog"); };
    host.proceedWithPendingAction = [this] { events.push_back("proceed"); };
    // A writer that runs out of space, as /dev/full does.
    if (failWrites)
      host.writeFile = [](const std::string&, std::string_view, platform::WriteFailure& failure) {
        failure = {platform::WriteFailure::Step::Write, ENOSPC};
        return false;
      };
    return host;
  }

  CLoadSave& Make() {
    // Destroys the old manager before the next is built over the same folder; references from an
    // earlier Make dangle from here.
    manager.reset();
    manager = std::make_unique<CLoadSave>(MakeHost());
    manager->Configure(config);
    return *manager;
  }

  std::string SavePath(const std::string& name) const { return (folder / (name + ".sav")).string(); }
  std::string FileBytes(const std::string& path) const {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
    return bytes;
  }
  void WriteBytes(const std::string& path, const std::string& bytes) const {
    ASSERT_TRUE(platform::ReplaceFileAtomically(path, bytes)) << path;
  }
  size_t FilesInFolder() const { return platform::ListFolder(folder.string()).size(); }

  // Declared first, so it is destroyed last and still traps while the other members go.
  FatalTrap trap;
  std::filesystem::path folder;
  std::optional<std::string> savedUser;
  LoadSaveConfig config;
  GAMEFLOW flow;
  std::string title = "Demo Game";
  std::map<std::string, bool> flags;
  std::optional<CapturedImage> capture;
  std::vector<CapturedImage> encoded;
  std::vector<std::string> events;
  // Read only in MakeHost, so set it before Make.
  bool failWrites = false;
  std::unique_ptr<CLoadSave> manager;
};

}  // namespace load_save_testing
