// The save, load, overwrite and exit dialogs as the player drives them: the
// controls' actions go through the engine's UI manager to the save/load
// manager, and what it sends back reaches a panel that records it.
#include "ui/load_save_ui.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include "load_save_fixture.h"
#include "lua_script.h"
#include "platform/gfx/recording/recording_device.h"
#include "platform/text/fixed/fixed_font.h"
#include "qvui/testing/test_panel.h"
#include "save/load_save.h"
#include "scoped_variable.h"
#include "ui/ui_manager.h"

namespace {

using UI::Action;
using UI::testing::TestPanel;

// A type outside the table becomes "other", which matches no expected line, so an unexpected
// action shows up as a failed comparison.
const char* TypeName(Action::Type type) {
  static const std::map<Action::Type, const char*> names{
      {Action::Show, "show"},         {Action::Hide, "hide"},       {Action::Collapse, "collapse"},
      {Action::Enable, "enable"},     {Action::Disable, "disable"}, {Action::AddText, "addText"},
      {Action::SetText, "setText"},   {Action::SetValue, "setValue"}, {Action::SetImage, "setImage"}};
  auto found = names.find(type);
  return found == names.end() ? "other" : found->second;
}

// The names the dialogs carry, all on one recording panel.
const std::vector<std::string> kDialogNames{
    "LoadDialog", "LoadList",   "LoadButton", "LoadGameDetails", "LoadScreenshot",   "SaveDialog",         "SaveList",
    "SaveName",   "SaveScreenshot", "SaveQueryDialog", "ExitQueryDialog", "SaveOverwriteDialog"};

// Runs a real save/load manager and a real UI manager wired to each other, with one recording
// panel in place of the dialogs. Player and Close put actions in, Shown takes out what reached the
// panel as text lines, and quits counts how often the engine was told to end.
class DialogFlowTest : public load_save_testing::LoadSaveFixture {
 protected:
  void SetUp() override {
    LoadSaveFixture::SetUp();
    Start();
  }
  void TearDown() override {
    // The UI manager was given a raw pointer to the save/load manager, so it goes first.
    ui.reset();
    LoadSaveFixture::TearDown();
  }

  // The manager and the UI as the application connects them.
  void Start() {
    // Tests call Start again after changing the configuration or the write behaviour. The old UI
    // manager is dropped before the save/load manager it points to is replaced.
    ui.reset();
    LoadSaveHost host = MakeHost();
    // At this point there is no UI manager yet. The functions read the members when called, so
    // they find the one made further down.
    ConnectLoadSaveToUI(host, [this] { return ui.get(); }, [this] { return manager.get(); });
    // Destroys the old manager before the new one is built; the assignment alone would have both
    // alive for a moment.
    manager.reset();
    manager = std::make_unique<CLoadSave>(host);
    manager->Configure(config);
    EngineUIHost engine;
    engine.quit = [this] {
      ++quits;
      if (onQuit) onQuit();
    };
    // A control that hides "Engine_GameWindow" with 0 thus ends up at the same question as
    // Close().
    engine.querySaveOnExit = [this](const UI::ActionContext& action) { manager->QuerySaveOnExit(action); };
    ui = std::make_unique<UIManager>(manager.get(), UIManagerHost{}, engine, UITextureLoader::SurfaceSource{},
                                     std::make_unique<platform::text::fixed::FixedFontSystem>());
    auto panel = std::make_unique<TestPanel>("Dialogs", nullptr);
    for (const std::string& name : kDialogNames) panel->controls.push_back({name});
    // A line is the type and the receiver, then the value unless it is 0, then the text in quotes
    // unless it is empty. A setText to SaveName with 1 and Harbour reads "setText SaveName 1
    // 'Harbour'", and a hide with 0 reads "hide LoadDialog".
    panel->onAction = [this](const UI::ActionContext& a) {
      std::string line = std::string(TypeName(a.GetType())) + " " + a.GetVictim();
      if (a.GetValue() != 0) line += " " + std::to_string(static_cast<int>(a.GetValue()));
      if (!a.GetText().empty()) line += " '" + a.GetText() + "'";
      if (a.GetType() == Action::SetImage) {
        // What a picture control would get for the texture now.
        const std::optional<CapturedImage> picture = manager->GetThumbnailPicture();
        line += picture ? " " + std::to_string(picture->width) + "x" + std::to_string(picture->height) : " none";
      }
      shown.push_back(line);
    };
    // The UI manager owns the panel; this pointer is borrowed and lasts until the next Start or
    // TearDown.
    dialogs = static_cast<TestPanel*>(&ui->AddPanel(std::move(panel), nullptr));
  }

  // What a control sends: through the UI manager, as the panels route it.
  bool Player(Action::Type type, const char* receiver, double value = 0, const std::string& text = "") {
    return ui->TakeAction(UI::ActionContext(Action(UI::Event::ButtonClicked, type, receiver, "Control"), value, text));
  }
  // Closing the window.
  void Close() {
    // Goes straight to the save/load manager, as the window itself would. The action passed here
    // is the one held while a question is open.
    manager->QuerySaveOnExit(UI::ActionContext(Action(UI::Event::EngineCommand, Action::Hide, "Engine_GameWindow", "")));
  }
  // Empties the list as it returns it, so each call gives the lines since the previous one. A bare
  // call throws away the lines of the preparation.
  std::vector<std::string> Shown() { return std::exchange(shown, {}); }

  // A save file of this game, written at `minutesAgo`.
  void MakeSave(const std::string& name, bool autosave, int minutesAgo) {
    ASSERT_TRUE(manager->SaveGame(name, autosave)) << manager->LastError();
    // The lists are ordered by file time, and saves made within one test would otherwise be almost
    // equally old.
    std::filesystem::last_write_time(SavePath(name),
                                      std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
  }
  // False for a hidden control and also for a name the panel doesn't have.
  bool Visible(const std::string& name) const {
    for (const auto& control : dialogs->controls)
      if (control.name == name) return control.visible;
    return false;
  }

  std::unique_ptr<UIManager> ui;
  TestPanel* dialogs = nullptr;
  std::vector<std::string> shown;
  int quits = 0;
  // Runs inside the quit, after it has been counted, for a test that acts again from there.
  std::function<void()> onQuit;
};

// Sets the local time zone to UTC for its life.
class UtcClock {
 public:
  // The body runs after the members are built, so the variable already says UTC when the C library
  // reads it.
  UtcClock() { ::tzset(); }

 private:
  // Members are destroyed in reverse order: zone_ puts the variable back first, then this makes
  // the C library read it again. With the two swapped, the process would stay on UTC.
  struct Reset {
    ~Reset() { ::tzset(); }
  } reset_;  // after the variable is restored
  ScopedVariable zone_{"TZ", "UTC"};
};

TEST_F(DialogFlowTest, TheLoadButtonIsEnabledOnlyWithSomethingToLoad) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes ("" for a real save)
    const char* button;
  } cases[] = {
      {"no files", {}, "disable LoadButton"},
      {"damaged and foreign files", {{"Broken.sav", "junk"}, {"notes.txt", "x"}}, "disable LoadButton"},
      {"one save", {{"Lamp", ""}}, "enable LoadButton"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts from an empty folder, so the files of an earlier row can't enable the
    // button.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::vector<std::string> expected;
    for (const auto& [name, bytes] : c.files) {
      // Only a real save is expected in the list; the junk files are written but should add no
      // line.
      if (bytes.empty()) {
        MakeSave(name, false, 5);
        expected.push_back("addText LoadList '" + name + "'");
      } else {
        WriteBytes((folder / name).string(), bytes);
      }
    }
    expected.insert(expected.end(), {c.button, "setValue LoadList", "show LoadDialog"});
    Shown();
    EXPECT_TRUE(Player(Action::Show, "Engine_Loader", -1));
    EXPECT_EQ(Shown(), expected);
    EXPECT_TRUE(Visible("LoadDialog"));
  }
  // The last row left its one save in the folder, so the count is 1. An emptied folder gives -1,
  // not 0.
  EXPECT_EQ(manager->FillSaveList("LoadList", false), 1);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  EXPECT_EQ(manager->FillSaveList("LoadList", false), -1) << "no file with the save extension";
}

TEST_F(DialogFlowTest, AnAutosaveIsListedForLoadingOnlyOldestFirst) {
  MakeSave("Newest", false, 1);
  MakeSave("Autosave", true, 30);
  MakeSave("Oldest", false, 60);
  // The save made under this title belongs to another game. At 90 minutes it is the oldest, so it
  // would come first if it were listed. The title is put back before the dialogs open.
  title = "Another Game";
  MakeSave("Foreign", false, 90);  // another game's save is not listed
  title = "Demo Game";
  manager->SetCurrentSaveName("Harbour");
  Shown();

  Player(Action::Show, "Engine_Loader", -1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"addText LoadList 'Oldest'", "addText LoadList 'Autosave'",
                                               "addText LoadList 'Newest'", "enable LoadButton", "setValue LoadList",
                                               "show LoadDialog"}));
  Player(Action::Hide, "Engine_Loader");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"hide LoadDialog", "collapse LoadList"}));

  // The same files again, but the save list leaves out the autosave. No picture was captured in
  // this test, hence "none".
  Player(Action::Show, "Engine_Saver");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"addText SaveList 'Oldest'", "addText SaveList 'Newest'",
                                               "setText SaveName 1 'Harbour'", "show SaveDialog",
                                               "setImage SaveScreenshot 'Engine_LoadSave' none"}));
}

// Names that can be saved under send nothing back while they are typed. Each refused text, "Lamp?"
// and "Lamp/", makes the manager send the last accepted one again, which is why 'Lamp' arrives
// twice.
TEST_F(DialogFlowTest, ANameThatCannotBeSavedUnderIsPutBackKeystrokeByKeystroke) {
  manager->SetCurrentSaveName("");
  Player(Action::Show, "Engine_Saver");
  Shown();
  for (const char* typed : {"L", "La", "Lam", "Lamp"}) Player(Action::SetText, "Engine_Saver", 0, typed);
  EXPECT_TRUE(Shown().empty());
  Player(Action::SetText, "Engine_Saver", 0, "Lamp?");
  Player(Action::SetText, "Engine_Saver", 0, "Lamp/");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"setText SaveName 'Lamp'", "setText SaveName 'Lamp'"}));

  Player(Action::SetValue, "Engine_Saver");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"hide SaveDialog", "collapse SaveList"}));
  EXPECT_TRUE(std::filesystem::exists(SavePath("Lamp")));
  EXPECT_EQ(manager->CurrentSaveName(), "Lamp");
  // The save uses up the typed text; the name lives on as the current save name.
  EXPECT_EQ(manager->TypedSaveName(), "");

  // A blank name saves nothing and leaves the dialog as it is.
  Player(Action::Show, "Engine_Saver");
  Player(Action::SetText, "Engine_Saver", 0, "  ");
  Shown();
  Player(Action::SetValue, "Engine_Saver");
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(std::filesystem::exists(SavePath("  ")));
}

TEST_F(DialogFlowTest, SavingOverAnExistingSaveAsksFirst) {
  std::vector<std::string> log;
  load_save_testing::TestSavable hero(manager.get(), "hero", "first", log);
  MakeSave("Lamp", false, 10);
  // Changed after the save, so that the file holds "first" and memory "second". What a later load
  // brings back tells whether the file was rewritten.
  hero.value = "second";
  struct Case {
    const char* answer;
    Action::Type type;
    std::vector<std::string> shown;
    const char* saved;  // what the file holds afterwards
  } cases[] = {
      {"no", Action::Disable,
       {"hide SaveOverwriteDialog", "addText SaveList 'Lamp'", "setText SaveName 1 'Lamp'", "show SaveDialog",
        "setImage SaveScreenshot 'Engine_LoadSave' none"},
       "first"},
      {"yes", Action::Enable, {"hide SaveOverwriteDialog", "hide SaveDialog", "collapse SaveList"}, "second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    manager->SetCurrentSaveName("Lamp");
    Player(Action::Show, "Engine_Saver");
    Shown();
    Player(Action::SetValue, "Engine_Saver");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"hide SaveDialog", "collapse SaveList", "show SaveOverwriteDialog"}));
    Player(c.type, "Engine_SaveOverwrite");
    EXPECT_EQ(Shown(), c.shown);
    // Cleared so that the value checked below can come only from the file.
    hero.value = "";
    ASSERT_TRUE(manager->LoadGame("Lamp"));
    EXPECT_EQ(hero.value, c.saved);
    // The load has put the file's value into the object; this restores the difference for the next
    // row.
    hero.value = "second";
    // Answering "no" opened the save dialog again, so it is closed before the next row.
    Player(Action::Hide, "Engine_Saver");
  }
}

TEST_F(DialogFlowTest, LeavingWithoutChangesAsksNothing) {
  std::vector<std::string> log;
  load_save_testing::TestSavable hero(manager.get(), "hero", "found", log);
  MakeSave("Lamp", false, 1);
  Shown();
  Close();
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(log.back(), "save hero ''") << "the savables were asked whether anything changed";

  // "Engine_GameWindow" hidden by a control asks the same way; -1 quits at once.
  Player(Action::Hide, "Engine_GameWindow", 0);
  Player(Action::Hide, "Engine_GameWindow", -1);
  EXPECT_EQ(quits, 3);
  EXPECT_TRUE(Shown().empty());

  // A change found in the store asks.
  hero.value = "moved";
  Close();
  EXPECT_EQ(Shown(), std::vector<std::string>{"show SaveQueryDialog"});
  EXPECT_EQ(quits, 3);
}

TEST_F(DialogFlowTest, LeavingWithChangesAsksAndDoesWhatThePlayerAnswers) {
  struct Case {
    const char* what;
    // Set by enabling or disabling "Engine_Saver". It picks the dialog: one that offers to save,
    // or one that only asks about leaving.
    bool savingAllowed;
    const char* dialog;
    Action::Type answer;
    const char* receiver;
    int quits;
  } cases[] = {
      {"do not save", true, "SaveQueryDialog", Action::Hide, "Engine_SaveQuery", 1},
      {"cancel", true, "SaveQueryDialog", Action::Disable, "Engine_SaveQuery", 0},
      {"exit", false, "ExitQueryDialog", Action::Enable, "Engine_ExitQuery", 1},
      {"stay", false, "ExitQueryDialog", Action::Disable, "Engine_ExitQuery", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    quits = 0;
    // Makes the game count as changed, which each row needs for its question to appear.
    manager->NoteSceneStarted();
    Player(c.savingAllowed ? Action::Enable : Action::Disable, "Engine_Saver");
    Shown();
    Close();
    EXPECT_EQ(Shown(), std::vector<std::string>{std::string("show ") + c.dialog});
    EXPECT_EQ(quits, 0) << "waits for the answer";
    Player(c.answer, c.receiver);
    EXPECT_EQ(Shown(), std::vector<std::string>{std::string("hide ") + c.dialog});
    EXPECT_EQ(quits, c.quits);
    // Nothing stays held after either answer: leaving carries the action out and cancelling drops
    // it.
    EXPECT_FALSE(manager->HasPendingAction());
  }
  // "My Game" is the name offered when none was chosen, so a save made by one of these answers
  // would have shown up here.
  EXPECT_FALSE(std::filesystem::exists(SavePath("My Game")));
}

TEST_F(DialogFlowTest, SaveFirstSavesAndThenLeaves) {
  manager->SetCurrentSaveName("Harbour");
  manager->NoteSceneStarted();
  Close();
  Player(Action::Show, "Engine_SaveQuery");  // save first
  EXPECT_EQ(Shown(), (std::vector<std::string>{"show SaveQueryDialog", "hide SaveQueryDialog",
                                               "setText SaveName 1 'Harbour'", "show SaveDialog",
                                               "setImage SaveScreenshot 'Engine_LoadSave' none"}));
  // Choosing to save only opens the dialog. The quit stays held until a save has succeeded.
  EXPECT_EQ(quits, 0);
  Player(Action::SetText, "Engine_Saver", 0, "Evening");
  Player(Action::SetValue, "Engine_Saver");
  EXPECT_TRUE(std::filesystem::exists(SavePath("Evening")));
  EXPECT_EQ(quits, 1) << "the held quit goes on after the save";
  Player(Action::Hide, "Engine_Saver");  // the dialog closes itself
  EXPECT_EQ(quits, 1) << "performed once";
}

TEST_F(DialogFlowTest, AFailedSaveWarnsAndTheQuestionStillWaits) {
  // Set before Start, which builds the manager anew from the fixture's host.
  failWrites = true;
  Start();
  WarningLog warnings;
  manager->NoteSceneStarted();
  Close();
  Player(Action::Show, "Engine_SaveQuery");
  Player(Action::SetText, "Engine_Saver", 0, "Evening");
  Player(Action::SetValue, "Engine_Saver");
  EXPECT_EQ(quits, 0) << "nothing was saved: the game stays";
  // The failed save doesn't use up the held quit, so it can still go ahead or be cancelled.
  EXPECT_TRUE(manager->HasPendingAction());
  EXPECT_NE(warnings.All().find("Failed to save game 'Evening'"), std::string::npos);
  EXPECT_TRUE(manager->HasUnsavedChanges());
}

TEST_F(DialogFlowTest, NoQuestionWhenThePromptFlagSaysSoOrNoDialogCanAsk) {
  config.savePromptFlag = "PROMPT_FL";
  // With the state true the game asks only while the flag is set. It isn't set yet, so the first
  // Close quits at once despite the started scene. The second Start is needed because Configure
  // runs there.
  config.savePromptFlagState = true;
  Start();
  manager->NoteSceneStarted();
  Close();  // the flag is clear: not in the state that asks
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(Shown().empty());

  // Now the question is due, but without controls no dialog can take the show command.
  flags["PROMPT_FL"] = true;
  dialogs->controls.clear();  // a game without the query dialogs
  Close();
  EXPECT_EQ(quits, 2) << "the question has nowhere to go: the game still ends";
}

TEST_F(DialogFlowTest, OpeningTheLoadDialogAsksFirstAndOpensItOnceAnswered) {
  MakeSave("Lamp", false, 3);
  manager->NoteSceneStarted();
  Shown();
  // Here the held action is the opening of the load dialog, not a quit. Declining to save routes
  // it again, and the list is filled only then.
  Player(Action::Show, "Engine_Loader", 0);
  EXPECT_EQ(Shown(), std::vector<std::string>{"show SaveQueryDialog"});
  Player(Action::Hide, "Engine_SaveQuery");  // do not save
  EXPECT_EQ(Shown(), (std::vector<std::string>{"hide SaveQueryDialog", "addText LoadList 'Lamp'", "enable LoadButton",
                                               "setValue LoadList", "show LoadDialog"}));

  // Selecting shows the file's time and the thumbnail; choosing loads next frame.
  UtcClock utc;
  const std::chrono::sys_seconds written =
      std::chrono::sys_days{std::chrono::December / 12 / 2026} + std::chrono::hours(23) + std::chrono::minutes(5);
  // File times use their own clock, so the UTC time is converted first. 23:05 appears as 11:05 PM
  // because the local zone is UTC here.
  std::filesystem::last_write_time(SavePath("Lamp"), std::chrono::file_clock::from_sys(written));
  Player(Action::SetText, "Engine_Loader", 0, "Lamp");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"setText LoadGameDetails '12/12/26 11:05 PM'",
                                               "setImage LoadScreenshot 'Engine_LoadSave' none"}));
  // This name stands for no save file, so selecting it sends neither a time nor a picture.
  Player(Action::SetText, "Engine_Loader", 0, "_StartNewGame_");
  EXPECT_TRUE(Shown().empty());
  Player(Action::SetValue, "Engine_Loader");
  EXPECT_TRUE(manager->LoadRequested());
  // Choosing only marks the load as requested. This call carries it out, and the dialog closes as
  // part of it.
  manager->ProcessPendingLoad();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"setText SaveName 1 'My Game'", "hide LoadDialog", "collapse LoadList"}));
}

TEST_F(DialogFlowTest, AHeldActionIsDetachedBeforeItIsRouted) {
  // The routed quit proceeds again and starts a new question from inside:
  // the held action is performed once, and the new question holds its own.
  onQuit = [this] {
    // Must find nothing held. If the quit were still held while it is being performed, it would be
    // routed again from inside itself.
    manager->ProceedWithPendingAction();
    Close();
  };
  manager->NoteSceneStarted();
  Close();
  Player(Action::Hide, "Engine_SaveQuery");  // do not save
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"show SaveQueryDialog", "hide SaveQueryDialog", "show SaveQueryDialog"}));
  EXPECT_TRUE(manager->HasPendingAction());
  // Unhooked first, so that a quit caused by the cancel would just be counted and not open another
  // question.
  onQuit = nullptr;
  Player(Action::Disable, "Engine_SaveQuery");  // cancel
  EXPECT_FALSE(manager->HasPendingAction());
  EXPECT_EQ(quits, 1);
}

TEST_F(DialogFlowTest, AThumbnailIsShownOnlyAtTheSizeOfAWideViewport) {
  auto solid = [](int32_t w, int32_t h) {
    CapturedImage image{w, h, {}};
    // The bytes are blue, green, red and alpha, so this is opaque blue, which reads as the 32-bit
    // pixel FF0000FF in the texture checks below.
    for (int64_t i = 0; i < int64_t(w) * h; ++i) image.pixels.insert(image.pixels.end(), {255, 0, 0, 255});
    return image;
  };
  // Each save takes the picture set just before it. At a width of 256, 800x480 gives 256 * 480 /
  // 800 = 153.6, cut to 153, and 800x600 gives 192.
  capture = solid(800, 480);
  MakeSave("Wide", false, 2);
  capture = solid(800, 600);
  MakeSave("Tall", false, 1);
  Shown();
  // The save dialog shows what it captured when it opened, at any size.
  Player(Action::Show, "Engine_Saver");
  // The picture in use is still the 800x600 one, so the height is 192. The load dialog shows none
  // for a save of that shape.
  EXPECT_EQ(Shown().back(), "setImage SaveScreenshot 'Engine_LoadSave' 256x192");
  Player(Action::Hide, "Engine_Saver");
  Player(Action::Show, "Engine_Loader", -1);
  Shown();
  for (const char* name : {"Wide", "Tall", "Missing"}) Player(Action::SetText, "Engine_Loader", 0, name);
  const std::vector<std::string> lines = Shown();
  // Each selected name sends two lines, the time and then the picture, so the pictures are at 1, 3
  // and 5. The check also guards the indexing below.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "setImage LoadScreenshot 'Engine_LoadSave' 256x153");
  EXPECT_EQ(lines[3], "setImage LoadScreenshot 'Engine_LoadSave' none");
  EXPECT_EQ(lines[4], "setText LoadGameDetails") << "no file, no time";
  EXPECT_EQ(lines[5], "setImage LoadScreenshot 'Engine_LoadSave' none");
  Player(Action::Hide, "Engine_Loader");
  EXPECT_FALSE(manager->GetThumbnailPicture()) << "nothing selected";

  // The texture holds the picture opaque, top row first.
  platform::gfx::recording::RecordingDevice device;
  Player(Action::SetText, "Engine_Loader", 0, "Wide");
  const std::optional<CapturedImage> picture = manager->GetThumbnailPicture();
  ASSERT_TRUE(picture);
  const std::shared_ptr<const platform::gfx::Texture> texture = MakeThumbnailTexture(device, *picture);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->Width(), 256);
  EXPECT_EQ(texture->Height(), 153);
  EXPECT_EQ(texture->Pixels()[0], 0xFF0000FFu);
  EXPECT_EQ(texture->Pixels()[256 * 153 - 1], 0xFF0000FFu);
  EXPECT_FALSE(MakeThumbnailTexture(device, CapturedImage{}));
}

// Covers the edges of a twelve-hour clock: hour 0 is shown as 12 AM and hour 12 as 12 PM.
// 1798761600 is midnight at the start of 2027 in UTC, so one minute less has to step back the day,
// the month and the year. Months and days carry no leading zero.
TEST(SaveTime, ShownAsMonthDayYearAndTwelveHourClock) {
  UtcClock utc;
  struct Case {
    int64_t seconds;
    const char* shown;
  } cases[] = {
      {0, "1/1/70 12:00 AM"},
      {1798761600 + 12 * 3600, "1/1/27 12:00 PM"},
      {1798761600 - 60, "12/31/26 11:59 PM"},
      {1788000000, "8/29/26 10:40 AM"},
  };
  for (const Case& c : cases) EXPECT_EQ(CLoadSave::FormatSaveTime(c.seconds), c.shown) << c.seconds;
}

}  // namespace
