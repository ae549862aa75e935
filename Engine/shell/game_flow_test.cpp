/*
 * Runs the game flow against real managers, with script files written to a temporary folder and a
 * clock that moves only when a test changes it. The fixture prepares one application without a
 * window; tests that boot or exit make further ones of their own. Frames are stepped through
 * PrimaryGameLoop in states that need no drawing, or in MAIN. The Lua configuration and the clock
 * source are shared by the whole process, so the fixture sets them up and puts them back.
 */
#include "shell/game_flow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "base/engine_clock.h"
#include "base/errors.h"
#include "base/output_buffer.h"
#include "fatal_trap.h"
#include "lua_script.h"
#include "platform/window/virtual_keys.h"
#include "platform/os/clock.h"
#include "scene/scripted_context.h"
#include "script/script_state.h"
#include "shell/engine_app.h"
#include "temp_folder.h"

namespace {

// The application's managers without a window, on a clock the test moves,
// with the scenes a new game begins (the player's UI among them) and the
// font script as loose script files.
class GameFlowTest : public ::testing::Test {
 protected:
  GameFlowTest() {
    // The source is replaced before the timer starts, so engine time 0 lies at 50000 and the tests
    // read small numbers.
    platform::SetMonotonicSourceForTesting(&Now);
    now = 50000;
    StartEngineTimer();
    // A summary is all these scenes need to be begun.
    for (const char* scene : {"ManagerMain_SC", "s0", "s1", "UI_Main_SC"})
      std::ofstream(scripts / (std::string(scene) + ".lua")) << "AR:Summary{ env = 'test' }\n";
    std::ofstream(scripts / "Font_SC.lua") << "\n";
    Lua::State::Config config;
    config.archiveFolder = scripts.Path().string() + "/";
    config.fileAddedBefore = &Scene::ScriptedContext::FileAddedBefore;
    Lua::State::SetConfig(config);
    app.CreateManagers();
  }
  ~GameFlowTest() override {
    // Both settings outlive the fixture; left in place, they would point later tests at a deleted
    // folder and a stopped clock.
    Lua::State::SetConfig({});
    platform::SetMonotonicSourceForTesting(nullptr);
  }

  // Static, because the clock source is handed over as a plain function address.
  static uint32_t Now() { return now; }
  static inline uint32_t now = 0;

  FatalTrap trap;
  // Declared before app and so destroyed after it: the script files outlast the application that
  // reads them.
  TempFolder scripts{"qv_flow"};
  CEngineApp app;
  GAMEFLOW& flow = app.gameFlow;
};

TEST_F(GameFlowTest, ANewGameBeginsThePermanentStreamsOnAFreshClock) {
  // These fields get values that a new game must overwrite, so a forgotten reset shows up.
  app.secondsPerGameMinute = 2.5;
  flow.minuteOfDay = 700;
  flow.difficulty = 2;
  app.input->debugMode = app.input->shiftHeld = true;
  // The source now stands at 51234, which is 1234 on the engine clock and the value both ticks
  // must take.
  now += 1234;
  StartNewGame(app);
  EXPECT_EQ(app.stack->GetSceneName("ManagerStream"), "ManagerMain_SC");
  EXPECT_EQ(app.stack->GetSceneName("MainStream"), "s0");
  ASSERT_NE(app.stack->GetUIStream(), nullptr);
  const Stream& ui = *app.stack->GetUIStream();
  // The UI scene may still be loading at this point, so either context will do.
  const Scene::Context* uiScene = ui.GetCurrentContext() ? ui.GetCurrentContext() : ui.GetLoadingContext();
  ASSERT_NE(uiScene, nullptr);
  EXPECT_EQ(uiScene->GetScriptName(), "UI_Main_SC");
  EXPECT_EQ(flow.lastState, GAMEFLOW::MAIN);
  EXPECT_EQ(flow.currentTick, 1234u);
  EXPECT_EQ(flow.previousTick, 1234u);
  EXPECT_EQ(flow.minuteOfDay, 0);
  // 2.5 seconds per game minute put the first mark at 2500 milliseconds.
  EXPECT_EQ(flow.nextMinuteMark, 2500u);
  EXPECT_EQ(flow.difficulty, 0);
  EXPECT_FALSE(app.input->debugMode || app.input->shiftHeld);
}

TEST_F(GameFlowTest, TimeLostWithTheFocusNeverReachesTheGame) {
  StartNewGame(app);
  flow.MinGameState = GAMEFLOW::CHEAT_DIALOG;  // a frame that steps time without drawing
  now += 100;
  ASSERT_TRUE(PrimaryGameLoop(app));
  EXPECT_EQ(flow.currentTick - flow.previousTick, 100u);

  LoseFocus(app);
  EXPECT_TRUE(app.stack->IsPaused());
  now += 60000;
  EXPECT_EQ(GetEngineTime(), 100u) << "the engine clock stands still with the scene stack";

  // The running frame unpauses the stack; its first time step is then empty.
  app.stack->SetPaused(false);
  // The first frame left previousTick at 0 and currentTick at 100. Both are 100 now without
  // another frame, so unpausing the stack has brought the ticks together.
  EXPECT_EQ(flow.previousTick, 100u);
  EXPECT_EQ(flow.currentTick, 100u);
  now += 20;
  ASSERT_TRUE(PrimaryGameLoop(app));
  // Only the 20 milliseconds after the return count; the 60000 spent without focus are gone.
  EXPECT_EQ(flow.currentTick - flow.previousTick, 20u);
}

TEST_F(GameFlowTest, TheFrameAfterTheFocusReturnsGoesBackWithoutATimeStep) {
  StartNewGame(app);
  flow.MinGameState = GAMEFLOW::REGAIN_FOCUS;
  flow.returnState = GAMEFLOW::CHEAT_DIALOG;
  // Kept for comparison: the 500 milliseconds below must not reach currentTick, as a REGAIN_FOCUS
  // frame steps no time.
  const uint32_t tick = flow.currentTick;
  now += 500;
  ASSERT_TRUE(PrimaryGameLoop(app));
  EXPECT_EQ(flow.MinGameState, GAMEFLOW::CHEAT_DIALOG);
  EXPECT_EQ(flow.lastState, GAMEFLOW::REGAIN_FOCUS);
  EXPECT_EQ(flow.currentTick, tick);
}

TEST_F(GameFlowTest, AStateWithoutAFrameIsFatal) {
  // None of these values has a case in PrimaryGameLoop, so each falls to the default.
  for (int32_t state : {2, 6, -1}) {
    flow.MinGameState = state;
    EXPECT_FATAL(PrimaryGameLoop(app), "PrimaryGameLoop", "Invalid GAMEFLOW.MinGameState");
  }
}

// The debug key C opens the cheat dialog at the next running frame; while it
// is open no scene runs; Esc closes it and the game runs on.
TEST_F(GameFlowTest, TheCheatDialogFreezesTheGameUntilEscape) {
  StartNewGame(app);
  flow.MinGameState = GAMEFLOW::MAIN;
  app.input->debugMode = true;
  app.input->OnKeyDown('C', 0, 0);
  // Requested before the frame in which the dialog opens. That frame returns before the stack
  // update, so the change is still waiting when the dialog closes.
  app.stack->ChangeScene("MainStream", std::make_unique<SceneRequest>("s1", 0));
  ASSERT_TRUE(PrimaryGameLoop(app));
  EXPECT_TRUE(app.cheatDialog->IsOpen());
  EXPECT_EQ(flow.MinGameState, GAMEFLOW::CHEAT_DIALOG);
  EXPECT_FALSE(app.input->cheatDialogRequested);
  // Three frames show that the change is held back for as long as the dialog is open, not just for
  // one frame.
  for (int frame = 0; frame < 3; ++frame) {
    now += 40;
    ASSERT_TRUE(PrimaryGameLoop(app));
  }
  EXPECT_EQ(app.stack->GetSceneName("MainStream"), "s0") << "the scene change waits";
  EXPECT_EQ(flow.currentTick - flow.previousTick, 40u) << "time still passes down the handler tree";

  app.input->OnKeyDown(platform::vk::kEscape, 0, 0);
  EXPECT_FALSE(app.cheatDialog->IsOpen());
  EXPECT_EQ(flow.MinGameState, GAMEFLOW::MAIN);
  EXPECT_EQ(flow.lastState, GAMEFLOW::CHEAT_DIALOG);
  // The first full running frame carries out the scene change that was waiting.
  ASSERT_TRUE(PrimaryGameLoop(app));
  EXPECT_EQ(app.stack->GetSceneName("MainStream"), "s1");
  EXPECT_EQ(flow.lastState, GAMEFLOW::CHEAT_DIALOG) << "the running frame does not set it";
}

// The attic is the last file the program writes: when it cannot be, the
// exit says so on stderr and ends with a non-zero code.
TEST_F(GameFlowTest, AnAtticThatCannotBeWrittenAtExitFailsTheExit) {
  LoadSaveConfig config;
  config.saveExtension = "sav";
  config.atticExtension = "att";
  config.atticSaveName = "Attic";
  // The second folder lies below a regular file, so it cannot be created whatever rights the test
  // runs with.
  const struct {
    const char* what;
    std::string folder;
    int exitCode;
  } cases[] = {
      {"writable", scripts.Path().string(), 0},
      {"under a file", (scripts.Path() / "ManagerMain_SC.lua" / "Save").string(), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CEngineApp exiting;
    exiting.CreateManagers();
    exiting.settings.savedGamesFolder = c.folder;
    exiting.loadSave->Configure(config);
    // Gives the attic some content to write at exit.
    exiting.loadSave->AtticStore().SetChunk(std::make_unique<OutputBuffer>("seen"), "Seen");
    ::testing::internal::CaptureStderr();
    const int code = exiting.ExitInstance();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.exitCode);
    // Checked in both directions: the message must appear with a failing code and be absent with
    // 0.
    EXPECT_EQ(err.find("Could not save attic") != std::string::npos, c.exitCode != 0) << err;
  }
}

// The diagnostics overlay draws in the boot script's "diagFontNum" and
// "diagFontColor"; one the font script does not declare shows no overlay at
// all, which only the warning tells the game's maker, once however often the
// fonts come back with a UI reset.
TEST_F(GameFlowTest, AnUndeclaredDiagnosticsFontOrColourSetIsNamedWithTheBootScriptLine) {
  // LoadBootData runs all of these scripts and a missing one is fatal, so those that do not matter
  // here are present but blank.
  for (const char* script : {"Flags_SC", "Vars_SC", "Strs_SC", "Inventory_SC"})
    std::ofstream(scripts / (std::string(script) + ".lua")) << "\n";
  // Every required cursor uses the same pin, the least the cursor script can declare here.
  std::ofstream(scripts / "Cursors_SC.lua")
      << "local pin = { regSrc = Rect:New(0, 0, 1, 1), regActivePt = Point:New(0, 0),\n"
         "  hotSrc = Rect:New(0, 0, 1, 1), hotActivePt = Point:New(0, 0) }\n"
         "CursorInit:Create{ ovl = 'Sheet', default = 'pin', rightNode = 'pin', leftNode = 'pin', uturnNode = 'pin',\n"
         "  pin = pin }\n";
  std::ofstream(scripts / "Font_SC.lua")
      << "FontsInit:Create{ [1] = { qvName = 'Body', winName = 'DejaVu Sans', size = 14, weight = 'normal', scale = false } }\n"
         "ColorsInit:Create{ [3] = { normal = Color:New(0xFFFFE060), disabled = Color:New(0xFFFFE060),\n"
         "  mouseOver = Color:New(0xFFFFE060), pressed = Color:New(0xFFFFE060) } }\n";
  const std::string boot = "Boot_SC.lua:2 ";
  const struct {
    const char* style;
    bool debugOutput;
    const char* mistake;  // after "BootInit at <folder>/Boot_SC.lua:2 "; empty: none
  } cases[] = {
      {"diagFontNum = 1, diagFontColor = 3", true, ""},
      {"diagFontNum = 1", true, ""},  // colour set 3 when not given
      {"diagFontNum = 7, diagFontColor = 3", true,
       "uses font 7 (diagFontNum), which FontsInit does not declare: the diagnostics overlay shows no text"},
      {"diagFontNum = 1, diagFontColor = 8", true,
       "uses colour set 8 (diagFontColor), which ColorsInit does not declare: the diagnostics overlay shows no "
       "text"},
      {"diagFontNum = 9, diagFontColor = 3", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    // Written anew for each case, since only the font and colour numbers differ.
    std::ofstream(scripts / "Boot_SC.lua")
        << "-- the boot values\nBootInit:Create{ textFiles = {}, includeFiles = {}, playerTimeScale = 1, " << c.style
        << " }\nLoadSaveInit:Create{ cheatSavePrefix = 'Cheat', saveExtension = 'sav', defaultSaveName = 'Mine',\n"
           "  atticExtension = 'att', atticSaveName = 'Attic', autoSaveName = 'Autosave',\n"
           "  savePromptFlag = 'SAVE_PROMPT_FL', savePromptFlagState = false, alwaysPromptOnExit = false }\n";
    CEngineApp booted;
    booted.CreateManagers();
    booted.CreateGlobalScriptObjects();
    booted.settings.savedGamesFolder = scripts.Path().string();
    // Made only for cases with debug output. The last case has none, and its undeclared font 9
    // must then leave stderr without a word on BootInit.
    std::optional<WarningLog> warnings;
    if (c.debugOutput) warnings.emplace();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(LoadBootData(booted));
    LoadFontData(booted);
    LoadFontData(booted);  // the next UI reset
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Closed before the file is read below, and so that the next case can open its own log in the
    // same folder.
    ErrorReporting::CloseLog();
    if (!*c.mistake) {
      EXPECT_EQ(err.find("BootInit"), std::string::npos) << err;
      if (warnings) {
        EXPECT_TRUE(warnings->Warnings().empty()) << warnings->All();
      }
      continue;
    }
    // Exactly one warning, although the fonts were loaded twice.
    ASSERT_EQ(warnings->Warnings().size(), 1u) << warnings->All();
    const std::string& warning = warnings->Warnings()[0];
    EXPECT_NE(warning.find("BootInit at "), std::string::npos) << warning;
    EXPECT_NE(warning.find(boot + c.mistake), std::string::npos) << warning;
    std::stringstream log;
    log << std::ifstream(scripts / "Debug.LOG").rdbuf();
    // The log carries the same text with the module name added at its end.
    EXPECT_NE(log.str().find(boot + c.mistake + " - Module: Boot"), std::string::npos) << log.str();
  }
}

}  // namespace
