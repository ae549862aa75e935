/*
 * Checks autotext lookup, captions and the caption switch, from C++ and from Lua code run in a
 * script state. Stores are filled by running short scripts against an AutotextInit, and a
 * recording sender collects the UI commands that the store and the switch emit. The last fixture
 * writes autotext files to a temporary folder, loads them by name and resolves save names through
 * the store.
 */
#include "state/autotext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fatal_trap.h"
#include "load_save_fixture.h"
#include "lua_script.h"
#include "save/save_script.h"
#include "script/script_state.h"
#include "sent_actions.h"
#include "state/autotext_init.h"
#include "state/autotext_script.h"
#include "temp_folder.h"

namespace {

using UI::Action;

struct Command {
  Action::Type type;
  std::string victim;
  double value;
  std::string text;
  bool operator==(const Command&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Command& c) {
  return out << "{" << int(c.type) << ", " << c.victim << ", " << c.value << ", '" << c.text << "'}";
}

// Records what a store or switch sends. The sender captures this, so the object has to stay in
// place and outlive whatever holds the sender.
struct Commands {
  std::vector<Command> sent;
  CAutotext::CommandSender Sender() {
    return [this](Action::Type type, const std::string& victim, double value, const std::string& text) {
      sent.push_back({type, victim, value, text});
    };
  }
  // Empties the record as it returns it, so a test step compares only the commands sent since the
  // last Take.
  std::vector<Command> Take() { return std::exchange(sent, {}); }
};

Command Caption(const std::string& text) { return {Action::SetText, "CCText", 0.0, text}; }

// Runs `code` as an autotext file and copies what it declared into `store`.
std::string RunAutotextFile(CAutotext& store, const std::string& code) {
  // Declared ahead of the state, so it exists when the state is made and outlives it.
  Lua::AutotextInit init("Text_SC");
  ScopedLuaState state{Lua::State::CreateAndInit(false, "Text_SC")};
  std::string error = RunLua(state.L, code);
  store.AddFrom(init);
  return error;
}

// Loads two autotext files that both give START_TITLE, then leaves a scene state open for the
// tests. Members are built in order: commands comes before the store that takes its sender, and
// object before the state whose scripts use it.
class AutotextTest : public ::testing::Test {
 protected:
  AutotextTest() {
    EXPECT_EQ(RunAutotextFile(store, "AutotextInit:Create{ start_title = 'First', Door = 'Creak', EMPTY = '' }"), "");
    EXPECT_EQ(RunAutotextFile(store, "AutotextInit:Create{ START_TITLE = 'Second', Bell = 'Ding' }"), "");
  }
  std::string Run(const std::string& code) { return RunLua(state.L, code); }
  std::string Eval(const std::string& code) { return EvalLua(state.L, code); }

  FatalTrap trap;
  Commands commands;
  CAutotext store{commands.Sender()};
  Lua::Autotext object{store};
  ScopedLuaState state{Lua::State::CreateAndInit(false, "Scene_SC")};
};

// Optional answers tell a key with an empty text (EMPTY gives "") from a key without one (MISSING
// gives nullopt, which scripts see as nil).
TEST_F(AutotextTest, FirstFileKeepsAKeyAndKeysMatchInAnyCase) {
  struct Case {
    const char* key;
    std::optional<std::string> text;
  } cases[] = {
      {"START_TITLE", "First"}, {"start_title", "First"}, {"Start_Title", "First"}, {"door", "Creak"},
      {"BELL", "Ding"},         {"EMPTY", ""},            {"MISSING", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(store.Lookup(c.key), c.text) << c.key;
  // The same from scripts; names of the object's own fields come first.
  struct ScriptCase {
    const char* expression;
    const char* expected;
  } scriptCases[] = {
      {"Autotext.start_title", "First"}, {"Autotext.START_TITLE", "First"}, {"Autotext.missing", "nil"},
      {"Autotext.newline", "<n>"},       {"type(Autotext.ShowCC)", "function"}, {"Autotext.EMPTY", ""},
  };
  for (const ScriptCase& c : scriptCases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  EXPECT_NE(Run("local x = Autotext[1]").find("string expected"), std::string::npos);
}

// Create reads its table as argument 2, since the colon call passes the object first. 'no key'
// gets the integer key 1 and so fails on its key, while KEY = 3 fails on its value.
TEST_F(AutotextTest, AutotextFilesAreChecked) {
  struct Case {
    const char* code;
    const char* fragment;
  } cases[] = {
      {"AutotextInit:Create('START')", "Expected parameter to be a table"},
      {"AutotextInit:Create()", "Expected parameter to be a table"},
      {"AutotextInit:Create{ 'no key' }", "string expected, got number"},
      {"AutotextInit:Create{ KEY = 3 }", "string expected, got number"},
      {"AutotextInit:Create{ KEY = true }", "string expected, got boolean"},
      {"AutotextInit.Create({}, {})", "QV.AutotextInit expected"},
  };
  for (const Case& c : cases) {
    CAutotext fresh;
    const std::string error = RunAutotextFile(fresh, c.code);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.code << "\n  gave: " << error;
  }
  // Within one file a repeated key takes the later text.
  CAutotext fresh;
  // The init object ends with two entries, A = 'two' (which replaced 'one') and a = 'x', because
  // its keys are kept as written. Only the store makes them the same key. 'A' sorts before 'a' in
  // the std::map, and 'two' is the text that must remain.
  ASSERT_EQ(RunAutotextFile(fresh, "AutotextInit:Create{ A = 'one' } AutotextInit:Create{ a = 'x', A = 'two' }"), "");
  EXPECT_EQ(fresh.Lookup("A"), "two");
}

// The steps share one Lua state and build on each other: first, second and missing are globals
// that later steps read, so the order of the table matters.
TEST_F(AutotextTest, CaptionIdsGrowWithEveryShowAndClear) {
  struct Step {
    const char* code;  // evaluated; its result as text
    const char* result;
    std::vector<Command> sent;
  } steps[] = {
      // The first caption gets id 0.
      {"(function() first = Autotext:ShowCC('door') return first == first end)()", "true", {Caption("Creak")}},
      {"(function() second = Autotext:ShowCC('Hello', false) return first == second end)()", "false",
       {Caption("Hello")}},
      // An older id clears nothing.
      {"Autotext:RemoveCC(first)", "false", {}},
      // The latest one clears, taking an id itself: it cannot clear twice.
      {"Autotext:RemoveCC(second)", "true", {Caption("")}},
      {"Autotext:RemoveCC(second)", "false", {}},
      // A missing key, a missing text, and captions switched off show nothing.
      {"(function() missing = Autotext:ShowCC('NOPE') return Autotext:RemoveCC(missing) end)()", "false", {}},
      {"(function() local none = Autotext:ShowCC() return none == missing end)()", "true", {}},
      // An empty text, key or not, clears the caption and takes an id.
      {"(function() third = Autotext:ShowCC('', false) return Autotext:RemoveCC(third) end)()", "true",
       {Caption(""), Caption("")}},
      {"(function() local e = Autotext:ShowCC('') return Autotext:RemoveCC(e) end)()", "true",
       {Caption(""), Caption("")}},
      {"Autotext:ShowCC('empty') == Autotext:ShowCC('bell')", "false", {Caption(""), Caption("Ding")}},
      // Without an id the caption always goes.
      {"Autotext:RemoveCC()", "true", {Caption("")}},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(Eval(step.code), step.result) << step.code;
    EXPECT_EQ(commands.Take(), step.sent) << step.code;
  }
  // Ten captions shown or cleared: ids 0 to 9.
  EXPECT_EQ(store.LastCaptionId(), 9);
}

TEST_F(AutotextTest, EngineCallersOwnCaptionsByTheirIds) {
  const int32_t mine = store.ShowCC("DOOR", false);
  EXPECT_EQ(store.ShowCC("DOOR", true), CAutotext::kNoCaption);  // captions off for this caller
  EXPECT_EQ(store.ShowCC("NOPE", false), CAutotext::kNoCaption);
  EXPECT_TRUE(store.ClearIfLatest(mine));
  EXPECT_FALSE(store.ClearIfLatest(mine));
  // An id of nothing shown owns nothing, not even before the first caption.
  CAutotext fresh;
  // The latest id of a fresh store is kNoCaption as well, so comparing ids alone would match here;
  // the answer must still be false.
  EXPECT_FALSE(fresh.ClearIfLatest(CAutotext::kNoCaption));
  EXPECT_EQ(fresh.LastCaptionId(), CAutotext::kNoCaption);
  EXPECT_EQ(commands.Take(), (std::vector<Command>{Caption("Creak"), Caption("")}));
}

// Each call fails in an argument check that comes before the store is used, so the record must be
// empty at the end. RemoveCC(1) shows that a plain number does not pass for an id, and the dot
// call puts a table where the object belongs.
TEST_F(AutotextTest, ScriptArgumentsAreChecked) {
  struct Case {
    const char* code;
    const char* fragment;
  } cases[] = {
      {"Autotext:ShowCC(3)", "string expected, got number"},
      {"Autotext:ShowCC('DOOR', 'yes')", "boolean expected, got string"},
      {"Autotext:RemoveCC(1)", "QV.AutotextID expected"},
      {"Autotext.ShowCC({}, 'DOOR')", "QV.Autotext expected"},
  };
  for (const Case& c : cases) {
    const std::string error = Run(c.code);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.code << "\n  gave: " << error;
  }
  EXPECT_TRUE(commands.Take().empty());
}

TEST_F(AutotextTest, GetTextIsAnsweredToItsSender) {
  struct Case {
    Action::Type type;
    const char* text;
    bool taken;
    std::vector<Command> answer;
  } cases[] = {
      {Action::GetText, "start_title", true, {{Action::SetText, "TitleLabel", 2.0, "First"}}},
      {Action::GetText, "UNKNOWN", true, {}},
      {Action::SetText, "START_TITLE", false, {}},
      {Action::GetValue, "START_TITLE", false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store.TakeAction(ActionFrom("TitleLabel", c.type, "Engine_Autotext", c.text, 2.0)), c.taken) << c.text;
    EXPECT_EQ(commands.Take(), c.answer) << c.text;
  }
}

TEST(CaptionSwitchTest, ShowsOrHidesTheCaptionControl) {
  Commands commands;
  CaptionSwitch captions(commands.Sender());
  // Load keeps 7 as it is and sends nothing, unlike Set, which stores 0 or 1 and tells the caption
  // control.
  captions.Load(7);
  EXPECT_EQ(captions.Value(), 7);
  EXPECT_TRUE(commands.Take().empty());
  captions.Set(false);
  EXPECT_EQ(captions.Value(), 0);
  EXPECT_FALSE(captions.IsOn());
  captions.Set(true);
  EXPECT_EQ(captions.Value(), 1);
  EXPECT_EQ(commands.Take(),
            (std::vector<Command>{{Action::Hide, "CCText", 0.0, ""}, {Action::Show, "CCText", 1.0, ""}}));
}

}  // namespace

// The autotext files of a game in its script folder, and "Save" naming saved
// games by their keys.
class AutotextFilesTest : public load_save_testing::LoadSaveFixture {
 protected:
  void SetUp() override {
    LoadSaveFixture::SetUp();
    Make();
    Write("Texts_A.lua", "AutotextInit:Create{ Save_Slot = 'Chapter 2', OTHER = 'Old' }");
    // Repeats SAVE_SLOT to show that the file loaded first wins, and adds BAD, whose text is
    // refused as a save name.
    Write("TEXTS_B.lua", "AutotextInit:Create{ SAVE_SLOT = 'Ignored', NEW_SLOT = 'Chapter 3', BAD = 'a:b' }");
    Lua::State::Config config;
    config.archiveFolder = scripts.Path().string() + "/";
    Lua::State::SetConfig(config);
  }
  void TearDown() override {
    // The configuration is set without an object, so it would otherwise outlast this fixture and
    // leave later tests with its script folder.
    Lua::State::SetConfig({});
    LoadSaveFixture::TearDown();
  }
  void Write(const std::string& name, const std::string& code) { std::ofstream(scripts / name) << code; }

  TempFolder scripts{"qv_autotext"};
  CAutotext store;
};

// Save_Slot gives 'Chapter 2' from the first file, not 'Ignored'. The cases run in order on one
// save: it is made, renamed to 'Chapter 3' and deleted, so the expectations rest on the calls
// before them.
TEST_F(AutotextFilesTest, SaveNamesAreLookedUpInTheFilesLoadedFirstFirst) {
  Lua::LoadAutotextFile(store, "texts_a");
  Lua::LoadAutotextFile(store, "Texts_B");
  Lua::Save save(*manager, [this](const std::string& key) { return store.Lookup(key); });
  ScopedLuaState state{Lua::State::CreateAndInit(false, "Scene_SC")};
  ASSERT_EQ(RunLua(state.L, "Save:Game('save_slot')"), "");
  struct Case {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"Save:CheckSaveExists('SAVE_SLOT')", "true"},
      {"Save:CheckSaveExists('Chapter 2', false)", "true"},
      {"Save:CheckSaveExists('NEW_SLOT')", "false"},
      {"Save:RenameGame('Save_Slot', 'new_slot')", "true"},
      {"Save:CheckSaveExists('Chapter 3', false)", "true"},
      {"Save:DeleteGame('NEW_SLOT')", "true"},
      {"Save:CheckSaveExists('new_slot')", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(EvalLua(state.L, c.expression), c.expected) << c.expression;
  struct ErrorCase {
    const char* code;
    const char* fragment;
  } errors[] = {
      {"Save:DeleteGame('MISSING')", "Delete game autotext reference 'MISSING' does not exist"},
      {"Save:DeleteGame('bad')", "Delete game file name 'a:b' is an invalid name"},
  };
  for (const ErrorCase& c : errors) {
    const std::string error = RunLua(state.L, c.code);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.code << "\n  gave: " << error;
  }
  ASSERT_EQ(RunLua(state.L, "Save:SetAutosaveName('other')"), "");
  EXPECT_EQ(manager->Config().autoSaveName, "Old");
}

TEST_F(AutotextFilesTest, AMissingFileIsFatal) {
  EXPECT_FATAL(Lua::LoadAutotextFile(store, "Texts_C"), "TEXTS_C", "Engine requires the file to run");
  EXPECT_TRUE(store.Entries().empty());
}
