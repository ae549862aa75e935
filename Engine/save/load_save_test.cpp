/*
 * Drives the save manager through whole saves, loads, renames and failed writes, and judges it by
 * the bytes on disk, the fixture's event list and the savables' log. Tests set fixture fields such
 * as flow, capture, title and failWrites, call Make for a manager and act through it. Make keeps
 * that manager in the fixture's manager pointer, so resetting the pointer or calling Make again
 * ends the earlier one and leaves references to it stale. A manager that goes away writes its
 * attic if it changed, which some tests use to get it onto disk.
 */
#include "save/load_save.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>

#include "archive/cif.h"
#include "base/errors.h"
#include "load_save_fixture.h"
#include "qvui/handlers/event_handler.h"

namespace {

using load_save_testing::LoadSaveFixture;
using load_save_testing::TestSavable;

// Reads through at(), so a file that is too short throws instead of giving stray bytes. The bytes
// 40 9C, for instance, give 0x40 + (0x9C << 8) = 40000.
uint64_t LittleEndian(const std::string& bytes, size_t offset, int size) {
  uint64_t v = 0;
  for (int i = 0; i < size; ++i) v |= uint64_t(uint8_t(bytes.at(offset + i))) << (8 * i);
  return v;
}

// The UTF-16LE field of 1024 units at `offset`, up to its first NUL, as
// code units; the rest of the field must be zero.
std::u16string WideField(const std::string& bytes, size_t offset) {
  std::u16string text;
  // The index is shared by both loops: the second goes on from the NUL that ended the first. "Demo
  // Game" stops it at 9, so units 9 to 1023 must be zero. A field filled to the end has no NUL and
  // leaves nothing to check.
  size_t i = 0;
  for (; i < 1024; ++i) {
    char16_t unit = static_cast<char16_t>(LittleEndian(bytes, offset + 2 * i, 2));
    if (!unit) break;
    text += unit;
  }
  for (; i < 1024; ++i) EXPECT_EQ(LittleEndian(bytes, offset + 2 * i, 2), 0u) << "field at " << offset;
  return text;
}

// Each pixel holds its own position, so a cut-out picture shows where it was taken from: (2, 1)
// becomes 2, 1, 3, 0. The fourth byte is 0 here so that the 0xFF expected in saved pictures must
// have been put there by the manager.
CapturedImage Gradient(int32_t w, int32_t h) {
  CapturedImage image{w, h, {}};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      image.pixels.insert(image.pixels.end(), {uint8_t(x), uint8_t(y), uint8_t(x + y), 0x00});
  return image;
}

using LoadSaveTest = LoadSaveFixture;

TEST_F(LoadSaveTest, SaveFileHasTheDocumentedBytes) {
  // The thumbnail is 256 wide and keeps the shape of the capture: 480 * 256 / 800 = 153.6, cut to
  // 153 rows. A row takes 256 * 3 = 768 bytes, already a multiple of four, so no padding comes
  // between rows.
  capture = CapturedImage{800, 480, std::vector<uint8_t>(size_t(800) * 480 * 4, 0)};
  for (size_t i = 0; i < capture->pixels.size(); i += 4) capture->pixels[i + 1] = 200;  // green
  flow.minuteOfDay = 785;
  flow.day = 2;
  flow.difficulty = 2;
  CLoadSave& m = Make();
  std::vector<std::string> log;
  TestSavable savable(&m, "Hero", "at the gate", log);
  ASSERT_TRUE(m.SaveGame("Slot 1", false)) << m.LastError();

  const std::string f = FileBytes(SavePath("Slot 1"));
  const uint32_t image = 256 * 153 * 3;
  // Offsets are absolute. The four wide fields start at 40 and take 2048 bytes each, which ends
  // them at 8232. The thumbnail's pixels start at 8288 and have room for 256 * 256 * 3 = 196608
  // bytes, up to 204896. The flow record runs from 204972 to 205020, where the chunk count stands.
  struct Field {
    size_t offset;
    int size;
    uint64_t value;
  } fields[] = {
      {0, 4, 0x484D4752},      {4, 4, 1},          {8, 4, 8232},        {12, 8, 0},
      {20, 4, image + 54},     {24, 8, 0},         {32, 8, 0},          // identifier: zero here
      {8232, 1, 'B'},          {8233, 1, 'M'},     {8234, 4, 0},        {8238, 2, 0},
      {8240, 2, 0},            {8242, 4, 54},      {8246, 2, 0},        {8248, 4, 40},
      {8252, 4, 256},          {8256, 4, 153},     {8260, 2, 1},        {8262, 2, 24},
      {8264, 4, 0},            {8268, 4, image},   {8272, 8, 0},        {8280, 8, 0},
      {204960, 2, 1},          {204962, 2, 2},     {204964, 2, 3},      {204966, 2, 40000},
      {204968, 4, 0},          {204972 + 4, 4, 0},  // MinGameState as the live record had it
      {204972 + 16, 2, 2},     {204972 + 24, 4, 785}, {204972 + 28, 4, 2},
      {205020, 4, 1},          {205020 + 64 + 4, 4, 15},  // one chunk, "at the gate" as a string
  };
  // Widths differ from field to field, so each is read with its own size; a failure prints the
  // offset to look up in the table.
  for (const Field& field : fields)
    EXPECT_EQ(LittleEndian(f, field.offset, field.size), field.value) << "offset " << field.offset;

  EXPECT_EQ(WideField(f, 40), u"Demo Game");
  EXPECT_EQ(WideField(f, 2088), u"Tester's game");
  EXPECT_EQ(WideField(f, 4136), u"Caf\u00E9 \u20AC");  // converted from code page 1252
  EXPECT_EQ(WideField(f, 6184), u"");
  // Thumbnail: green, bottom-up rows of 768 bytes, then zeros.
  for (size_t i = 0; i < image; i += 3) ASSERT_EQ(f.substr(8288 + i, 3), std::string("\0\xC8\0", 3)) << i;
  EXPECT_EQ(f.substr(8288 + image, 196608 - image), std::string(196608 - image, '\0'));
  EXPECT_EQ(f.substr(204896, 64), "Demo Game" + std::string(55, '\0'));
  // A chunk is a 64-byte name, a 4-byte length and its data. The name is stored in upper case. The
  // data is a 4-byte string length and 11 characters, hence 15 bytes, and the file ends right
  // after them.
  EXPECT_EQ(f.substr(205024, 64), "HERO" + std::string(60, '\0'));
  EXPECT_EQ(f.substr(205024 + 68), std::string("\x0B\0\0\0at the gate", 15));
  EXPECT_EQ(f.size(), 205020u + 4 + 64 + 4 + 15);

  EXPECT_EQ(log, (std::vector<std::string>{"save Hero 'Slot 1'"}));
  EXPECT_FALSE(m.GameStore().IsDirty()) << "a written store is clean";
  EXPECT_EQ(m.Header().thumbnail.height, 153);
}

TEST_F(LoadSaveTest, LoadRestoresTheGameAndCallsSavablesInOrder) {
  CLoadSave& m = Make();
  std::vector<std::string> log;
  auto first = std::make_unique<TestSavable>(&m, "first", "one", log);
  auto gone = std::make_unique<TestSavable>(&m, "gone", "x", log);
  auto second = std::make_unique<TestSavable>(&m, "second", "two", log);
  gone.reset();  // unregistered: never asked again
  // Focus and return state get values at save time that differ from those set before the load.
  // That way the later checks can tell the live value from the one in the file.
  flow.focus = GAMEFLOW::FOCUS_LOST;
  flow.returnState = GAMEFLOW::CHEAT_DIALOG;
  flow.minuteOfDay = 100;
  flow.day = 9;
  flow.nextMinuteMark = 777;
  m.NoteSceneStarted();
  ASSERT_TRUE(m.SaveGame("Slot", false)) << m.LastError();
  EXPECT_EQ(log, (std::vector<std::string>{"save first 'Slot'", "save second 'Slot'"}));
  EXPECT_FALSE(m.HasUnsavedChanges());
  // A save by the player that succeeds releases the action that was held back for it, seen here as
  // "proceed".
  EXPECT_EQ(events, (std::vector<std::string>{"proceed"}));

  // The game goes on and changes.
  first->value = second->value = "changed";
  // Wiping the record means that the 100, 9 and 777 expected after the load can only come from the
  // file.
  flow = GAMEFLOW{};
  flow.focus = GAMEFLOW::FOCUS_RECEIVED;
  flow.returnState = GAMEFLOW::MAIN;
  m.GameStore().SetChunk(std::make_unique<OutputBuffer>("later"), "LATER");
  m.NoteSceneStarted();
  log.clear();
  events.clear();
  // The clock moves on after the save, so the 1234 expected in both ticks shows that the load sets
  // them anew and doesn't take them from the file.
  load_save_testing::g_ticks += 1234;

  // Starts as true so that the false checked below must have been written by LoadGame.
  bool wasAutosave = true;
  ASSERT_TRUE(m.LoadGame("SLOT", &wasAutosave)) << m.LastError();
  EXPECT_FALSE(wasAutosave);
  EXPECT_EQ(first->value, "one");
  EXPECT_EQ(second->value, "two");
  EXPECT_EQ(m.GameStore().GetChunk("LATER"), nullptr) << "the store is replaced";
  EXPECT_FALSE(m.GameStore().IsDirty());
  EXPECT_EQ(log, (std::vector<std::string>{"load first (loading)", "load second (loading)"}));
  // The order matters: the old scenes are cleared before the root time is reset, and new scenes
  // start only after both.
  EXPECT_EQ(events, (std::vector<std::string>{"clear for load", "reset root time", "start scenes"}));
  EXPECT_EQ(flow.focus, GAMEFLOW::FOCUS_RECEIVED) << "the window's focus stays";
  EXPECT_EQ(flow.returnState, GAMEFLOW::MAIN);
  EXPECT_EQ(flow.minuteOfDay, 100);
  EXPECT_EQ(flow.day, 9);
  EXPECT_EQ(flow.nextMinuteMark, 777u);
  EXPECT_EQ(flow.MinGameState, GAMEFLOW::MAIN);
  EXPECT_EQ(flow.lastState, 2);
  EXPECT_EQ(flow.previousTick, 1234u);
  EXPECT_EQ(flow.currentTick, 1234u);
  EXPECT_FALSE(m.IsLoading());
  EXPECT_FALSE(m.HasUnsavedChanges());
}

// Two managers side by side: each asks only the savables made with it.
TEST_F(LoadSaveTest, EachSavableIsAskedOnlyByItsOwnManager) {
  CLoadSave& m = Make();
  CLoadSave other{LoadSaveHost{}};
  std::vector<std::string> log;
  TestSavable mine(&m, "mine", "1", log), theirs(&other, "theirs", "2", log), none(nullptr, "none", "3", log);
  m.StoreAllSavables("slot");
  other.StoreAllSavables("other slot");
  EXPECT_EQ(log, (std::vector<std::string>{"save mine 'slot'", "save theirs 'other slot'"}));
  struct Case {
    const char* key;
    CLoadSave* holder;
  } cases[] = {{"mine", &m}, {"theirs", &other}};
  // Two keys against two stores make four checks: a chunk must be found in its holder's store and
  // be absent from the other one.
  for (const Case& c : cases)
    for (CLoadSave* store : {&m, &other})
      EXPECT_EQ(store->GameStore().GetChunk(c.key) != nullptr, store == c.holder) << c.key;
  EXPECT_EQ(none.Store(), nullptr);
}

// A savable that outlives its manager sees none from then on, and going
// later touches nothing of the manager (the sanitizer build sees a stray use).
TEST_F(LoadSaveTest, ASavableThatOutlivesItsManagerIsForgotten) {
  std::vector<std::string> log;
  auto first = std::make_unique<TestSavable>(&Make(), "first", "1", log);
  auto second = std::make_unique<TestSavable>(manager.get(), "second", "2", log);
  first.reset();  // gone before the manager: unregistered
  // One savable is still registered at this point. The manager has to clear that savable's pointer
  // as it goes, or the savable's destructor would later try to unregister from freed memory.
  manager.reset();
  EXPECT_EQ(second->Manager(), nullptr);
  EXPECT_EQ(second->Store(), nullptr);
  second.reset();
  EXPECT_TRUE(log.empty());
}

TEST_F(LoadSaveTest, NamesMatchFilesWithoutRegardToCase) {
  CLoadSave& m = Make();
  ASSERT_TRUE(m.SaveGame("MySave", false));
  EXPECT_TRUE(m.SaveExists("mysave"));
  EXPECT_TRUE(m.ReadSaveHeader("MYSAVE").has_value());
  // The second spelling finds MySave.sav and writes over it, so the count stays at one even on a
  // file system that tells case apart.
  ASSERT_TRUE(m.SaveGame("MYSAVE", false));
  EXPECT_EQ(FilesInFolder(), 1u) << "overwrites the same file";
  EXPECT_TRUE(m.LoadGame("mysave"));

  ASSERT_TRUE(m.SaveGame("Taken", false));
  EXPECT_FALSE(m.RenameSave("mysave", "TAKEN")) << "never replaces another save";
  EXPECT_TRUE(m.SaveExists("MySave"));
  EXPECT_TRUE(m.RenameSave("mysave", "Renamed"));
  EXPECT_FALSE(m.SaveExists("MySave"));
  EXPECT_TRUE(std::filesystem::exists(SavePath("Renamed")));
  // The target name matches an existing file here, but it is the very file being renamed, so the
  // rule against replacing another save must not refuse it.
  EXPECT_TRUE(m.RenameSave("renamed", "RENAMED")) << "a change of case only";
  EXPECT_TRUE(std::filesystem::exists(SavePath("RENAMED")));
  EXPECT_FALSE(m.RenameSave("absent", "Other"));

  EXPECT_TRUE(m.DeleteSave("taken"));
  EXPECT_FALSE(m.SaveExists("Taken"));
  EXPECT_FALSE(m.DeleteSave("taken"));
  // The directory has the exact name a save called "Folder" would have, so only its type can rule
  // it out.
  std::filesystem::create_directory(folder / "Folder.sav");
  EXPECT_FALSE(m.DeleteSave("Folder")) << "only files are saves";
  EXPECT_FALSE(m.SaveExists("Folder"));
}

TEST_F(LoadSaveTest, NameChecks) {
  CLoadSave& m = Make();
  // The save path is folder + '/' + name + ".sav".
  const size_t room = CLoadSave::kMaxPathLength - 1 - folder.string().size() - 1 - 4;
  // Names are std::string because one case has a NUL inside, which a plain C string would cut to
  // "nul". The two longest names sit on either side of the path limit. With a folder of 20
  // characters, room is 260 - 1 - 20 - 1 - 4 = 234, and one more character is refused.
  struct Case {
    std::string name;
    bool valid;
  } cases[] = {
      {"Chapter 2", true},         {"", true},                   {"caf\xE9", true},
      {"a<b", false},              {"a>b", false},               {"C:game", false},
      {"a*b", false},              {"a?b", false},               {"a\"b", false},
      {"dir/game", false},         {"dir\\game", false},         {"a|b", false},
      {"tab\tname", false},        {std::string("nul\0x", 5), false},
      {"_StartNewGame_", false},   {"_STARTNEWGAME_", false},    {"_StartNewGame_2", true},
      {std::string(room, 'n'), true},  // a path of 259 characters
      {std::string(room + 1, 'n'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(m.IsValidSaveName(c.name), c.valid) << "'" << c.name << "'";

  EXPECT_FALSE(m.SaveGame("../escape", false));
  EXPECT_NE(m.LastError().find("is an invalid name"), std::string::npos) << m.LastError();
  // A refused name leaves the configured one in place, so autosaves keep a name that can be
  // written.
  EXPECT_FALSE(m.SetAutoSaveName("bad:name"));
  EXPECT_EQ(m.Config().autoSaveName, "Autosave");
  EXPECT_TRUE(m.SetAutoSaveName("Quick"));
  EXPECT_EQ(m.Config().autoSaveName, "Quick");
}

TEST_F(LoadSaveTest, AtticSurvivesTheManager) {
  {
    CLoadSave& m = Make();
    EXPECT_EQ(m.AtticStore().Size(), 0u) << "no attic file yet";
    auto chunk = std::make_unique<OutputBuffer>("Progress");
    *chunk << int32_t(42);
    m.AtticStore().SetChunk(std::move(chunk), "Progress");
    m.AtticStore().SetChunk(std::make_unique<OutputBuffer>("gone"), "Removed");
    // Destroying the manager is what writes the attic here; no test line asks for it. The
    // reference m is stale from this point, and the next block takes a new one from Make.
    manager.reset();
  }
  CLoadSave& m = Make();
  ASSERT_NE(m.AtticStore().GetChunk("PROGRESS"), nullptr);
  EXPECT_EQ(MemIterator(*m.AtticStore().GetChunk("progress"), "p").ReadInt(), 42);
  EXPECT_FALSE(m.AtticStore().IsDirty());

  // A removal alone is a change worth writing.
  m.AtticStore().RemoveChunk("removed");
  // RemoveChunk must mark the store as changed, or this exit would skip the write and "REMOVED"
  // would be back in the next manager.
  manager.reset();
  EXPECT_EQ(Make().AtticStore().Keys(), (std::vector<std::string>{"PROGRESS"}));

  // An unchanged attic is not written at all.
  const std::string path = manager->AtticPath();
  // Removing the file first makes any write visible, since a rewrite with the same contents would
  // otherwise look like no write at all.
  std::filesystem::remove(path);
  manager.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(LoadSaveTest, AutosaveRules) {
  // Each case after the first two spoils one condition. The prompt flag is compared with the
  // wanted state, so a set flag allows the autosave when true is wanted and blocks it when false
  // is wanted.
  struct Case {
    const char* what;
    bool sceneStarted, savingAllowed, enabled, flag, wantedState, saves;
  } cases[] = {
      {"all conditions", true, true, true, false, false, true},
      {"flag set as wanted", true, true, true, true, true, true},
      {"no scene started", false, true, true, false, false, false},
      {"saving disabled", true, false, true, false, false, false},
      {"autosave switched off", true, true, false, false, false, false},
      {"flag differs", true, true, true, true, false, false},
  };
  for (const Case& c : cases) {
    // Set before Make, so that the manager it builds starts with the values of this case.
    config.savePromptFlagState = c.wantedState;
    flags["PROMPT_FL"] = c.flag;
    CLoadSave& m = Make();
    m.SetAutoSaveEnabled(c.enabled);
    m.SetSavingAllowed(c.savingAllowed);
    if (c.sceneStarted) m.NoteSceneStarted();
    m.DoAutoSave();
    EXPECT_EQ(std::filesystem::exists(SavePath("Autosave")), c.saves) << c.what;
    // A blocked autosave stays due and can still happen later, as when saving is disabled: true &&
    // !false gives pending. Without a started scene nothing was due, so nothing is pending either.
    EXPECT_EQ(m.AutosavePending(), c.sceneStarted && !c.saves) << c.what;
    if (c.saves) {
      EXPECT_EQ(m.ReadSaveHeader("Autosave")->autosaveMarker, 1u) << c.what;
      EXPECT_TRUE(m.HasUnsavedChanges()) << c.what << ": an autosave is not the player's save";
      std::filesystem::remove(SavePath("Autosave"));
      // With the file gone, a second call would bring it back if the autosave were still due.
      m.DoAutoSave();
      EXPECT_FALSE(std::filesystem::exists(SavePath("Autosave"))) << c.what << ": once per scene start";
    }
  }
  // Events are not cleared between cases, so this covers the whole table: an autosave doesn't
  // release a held-back action.
  EXPECT_EQ(std::count(events.begin(), events.end(), "proceed"), 0);
}

// An autosave that cannot be written (a read-only folder, a full disk) is
// said on stderr with its reason, once however often it is tried, and in the
// log each time.
TEST_F(LoadSaveTest, AFailedAutosaveIsReportedOnceWithItsReason) {
  failWrites = true;
  CLoadSave& m = Make();
  const std::string log = (folder / "Debug.LOG").string();
  ErrorReporting::SetDebugOutput(true);
  ASSERT_TRUE(ErrorReporting::OpenLog(log));
  ::testing::internal::CaptureStderr();
  // Each scene start makes an autosave due again, so there are three attempts. They give one line
  // on stderr, but three lines in the log for each of the two messages.
  for (int scene = 0; scene < 3; ++scene) {
    m.NoteSceneStarted();
    m.DoAutoSave();
  }
  const std::string printed = ::testing::internal::GetCapturedStderr();
  // Closed before the file is read back, so that text still held in a buffer has reached it.
  ErrorReporting::CloseLog();
  const std::string error = "Could not save game: the file '" + SavePath("Autosave") +
                            "' could not be written: writing it failed: No space left on device";
  EXPECT_EQ(printed, error + "\n");
  const std::string written = FileBytes(log);
  // Counts by searching on from one character past each hit, until find gives npos.
  auto count = [&written](const std::string& text) {
    size_t n = 0;
    for (size_t at = written.find(text); at != std::string::npos; at = written.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Could not write file '" + SavePath("Autosave") +
                  "': writing it failed: No space left on device\n"),
            3u)
      << written;
  EXPECT_EQ(count("Could not save autosave Autosave: " + error + "\n"), 3u) << written;
}

TEST_F(LoadSaveTest, PendingLoads) {
  CLoadSave& m = Make();
  std::vector<std::string> log;
  TestSavable savable(&m, "hero", "saved", log);
  ASSERT_TRUE(m.SaveGame("Manual", false));
  ASSERT_TRUE(m.SaveGame("Auto", true));
  events.clear();

  m.ProcessPendingLoad();
  EXPECT_TRUE(events.empty()) << "nothing requested";

  // A manual save becomes the current name in the spelling that was asked for, "manual" and not
  // "Manual". An autosave leaves the current name as it was, so the player's next save doesn't
  // land on it. A missing save causes no "clear for load", which means the refusal comes before
  // the running game is touched.
  struct Case {
    std::string name;
    std::vector<std::string> events;
    std::string currentName;
  } cases[] = {
      {"manual", {"clear for load", "reset root time", "start scenes", "close load dialog"}, "manual"},
      {"Auto", {"clear for load", "reset root time", "start scenes", "close load dialog"}, "before"},
      {"_startNewGame_", {"new game", "show My Game", "close load dialog"}, "My Game"},
      {"missing", {"close load dialog"}, "before"},  // refused: the game goes on
  };
  for (const Case& c : cases) {
    events.clear();
    m.SetCurrentSaveName("before");
    // Switched off first, so that the check after the load proves it was switched on again, even
    // when the load was refused.
    m.SetSavingAllowed(false);
    m.RequestLoad(c.name);
    EXPECT_TRUE(m.LoadRequested());
    m.ProcessPendingLoad();
    EXPECT_FALSE(m.LoadRequested());
    EXPECT_EQ(events, c.events) << c.name;
    EXPECT_EQ(m.CurrentSaveName(), c.currentName) << c.name;
    EXPECT_EQ(m.PendingName(), "") << c.name;
    EXPECT_TRUE(m.SavingAllowed()) << c.name;
  }
}

TEST_F(LoadSaveTest, ResetSaveNameStartsAFreshGameStore) {
  CLoadSave& m = Make();
  m.GameStore().SetChunk(std::make_unique<OutputBuffer>("x"), "X");
  m.ResetSaveName();
  EXPECT_EQ(m.PendingName(), "My Game");
  EXPECT_EQ(m.CurrentSaveName(), "My Game");
  EXPECT_EQ(m.GameStore().Size(), 0u);
  EXPECT_EQ(events, (std::vector<std::string>{"show My Game"}));
}

// Saves from inside its OnSave, as a script hook could.
class SavingSavable : public Savable {
 public:
  explicit SavingSavable(CLoadSave& manager) : Savable(&manager) {}
  void OnSave(const std::string&) override {
    // The result starts as true, so only a refusal can make it false. The error text is copied at
    // once, because the outer save goes on with the same manager and may change it.
    innerResult = Manager()->SaveGame("Inner", false);
    innerError = Manager()->LastError();
  }
  void OnLoad() override {}
  bool innerResult = true;
  std::string innerError;
};

TEST_F(LoadSaveTest, ASaveInsideASaveIsRefused) {
  CLoadSave& m = Make();
  SavingSavable hook(m);
  EXPECT_TRUE(m.SaveGame("Outer", false));
  EXPECT_FALSE(hook.innerResult);
  EXPECT_NE(hook.innerError.find("while another save is being written"), std::string::npos) << hook.innerError;
  EXPECT_TRUE(std::filesystem::exists(SavePath("Outer")));
  EXPECT_FALSE(std::filesystem::exists(SavePath("Inner")));
}

// A scene's node whose save hook deletes it, as a script that ends its own
// scene's stream does.
class SelfEndingNode final : public UI::EventHandler, public Savable {
 public:
  // The flag belongs to the test and is held by reference, so it can still be read after the node
  // is gone. It has to outlive the node, whose destructor writes to it.
  SelfEndingNode(CLoadSave& manager, bool& alive) : Savable(&manager), alive_(alive) { alive_ = true; }
  ~SelfEndingNode() override { alive_ = false; }
  void OnSave(const std::string&) override {
    UI::EventHandler::DeleteWhenSafe(this);
    // Writes to the node after its deletion was asked for. If DeleteWhenSafe deleted at once, this
    // would touch freed memory.
    ++saves_;  // the hook goes on in its object
  }
  void OnLoad() override {}
  void OnPaused() override {}
  void OnResumed() override {}

 private:
  bool& alive_;
  int saves_ = 0;
};

// Asked after the node: whether it still lives.
class AliveWitness final : public Savable {
 public:
  AliveWitness(CLoadSave& manager, const bool& alive) : Savable(&manager), alive_(alive) {}
  // Savables are asked in the order they were made, so this reads the flag after the node's hook
  // has returned but while the save is still running.
  void OnSave(const std::string&) override { seen = alive_; }
  void OnLoad() override {}
  bool seen = false;

 private:
  const bool& alive_;
};

TEST_F(LoadSaveTest, ANodeDeletedBySaveHookGoesOnceEverySavableWasAsked) {
  CLoadSave& m = Make();
  bool alive = false;
  // No one keeps the pointer: the node is freed through its own request in OnSave. It must be made
  // before the witness to be asked first.
  new SelfEndingNode(m, alive);
  AliveWitness witness(m, alive);
  EXPECT_TRUE(m.SaveGame("Lamp", false));
  EXPECT_TRUE(witness.seen) << "the node outlived its own hook";
  EXPECT_FALSE(alive);
}

TEST_F(LoadSaveTest, LongTitlesAndKeysSurviveAReload) {
  title = std::string(70, 'T');
  CLoadSave& m = Make();
  const std::string longKey = std::string(80, 'k');
  auto chunk = std::make_unique<OutputBuffer>("long");
  *chunk << int32_t(7);
  m.GameStore().SetChunk(std::move(chunk), longKey);
  ASSERT_TRUE(m.SaveGame("Long", false));
  // Titles and keys have 64 bytes in the file with the last one kept for the NUL, so 70 characters
  // are cut to 63. The load below still succeeds, so the title must be compared in its cut form.
  EXPECT_EQ(FileBytes(SavePath("Long")).substr(204896, 64), std::string(63, 'T') + '\0');
  ASSERT_TRUE(m.LoadGame("Long")) << m.LastError();
  // Looking up with all 80 characters finds the chunk stored under 63, so lookup has to cut and
  // raise the key just as storing does.
  ASSERT_NE(m.GameStore().GetChunk(longKey), nullptr);
  EXPECT_EQ(m.GameStore().Keys(), (std::vector<std::string>{std::string(63, 'K')}));

  // The title is taken from the fixture at each call, so changing it affects the manager already
  // made. Unlike save names, titles are compared with regard to case.
  title = std::string(70, 't');  // another game, differing by case
  EXPECT_FALSE(m.LoadGame("Long"));
  EXPECT_FALSE(m.ReadSaveHeader("Long").has_value());
}

TEST_F(LoadSaveTest, PictureChunksReachTheArchive) {
  capture = Gradient(8, 6);
  CLoadSave& m = Make();
  // Right and bottom are exclusive: 5 - 2 and 4 - 1 give a picture of 3 by 3.
  ASSERT_TRUE(m.SavePicture("Shot_SSPIC", 2, 1, 5, 4));
  ASSERT_EQ(encoded.size(), 1u);
  const CapturedImage& picture = encoded[0];
  ASSERT_EQ(picture.width, 3);
  ASSERT_EQ(picture.height, 3);
  // Pixel (0, 0) of the picture is (2, 1) of the viewport; (2, 2) is (4, 3).
  EXPECT_EQ(std::vector<uint8_t>(picture.pixels.begin(), picture.pixels.begin() + 4),
            (std::vector<uint8_t>{2, 1, 3, 0xFF}));
  EXPECT_EQ(std::vector<uint8_t>(picture.pixels.end() - 4, picture.pixels.end()),
            (std::vector<uint8_t>{4, 3, 7, 0xFF}));

  // Only names that end in the suffix count as pictures, in either case, so this one must be
  // missing from the list. The list is in alphabetical order, not in the order of storing.
  m.GameStore().SetChunk(std::make_unique<OutputBuffer>("data"), "SSPIC_NOT");
  m.GameStore().SetChunk(std::make_unique<OutputBuffer>("data"), "other_sspic");
  EXPECT_EQ(m.GetSavedPictureNames(), (std::vector<std::string>{"OTHER_SSPIC", "SHOT_SSPIC"}));

  Cif cif;
  cif.SetChunkSource(&m.GameStore());
  Cif::FileHeader header;
  EXPECT_EQ(cif.ExtractFile("LoadSave", "shot_sspic", &header), "PNG3x3");
  EXPECT_EQ(header.kind, 2u);
  EXPECT_EQ(header.width, 3u);
  EXPECT_EQ(header.height, 3u);
  EXPECT_EQ(header.flag, 1u);
  EXPECT_EQ(header.dataSize, 6u);

  // Empty, reversed or wholly outside rectangles are refused. The one from 8 to 12 starts just
  // past the last column, 7, and the one ending at bottom 0 stops just above the first row. In the
  // last, right - left would overflow 32 bits, so the edges have to be compared and not
  // subtracted.
  struct Case {
    int32_t left, top, right, bottom;
  } refused[] = {{2, 1, 2, 4}, {5, 1, 2, 4}, {2, 4, 5, 1}, {8, 0, 12, 6}, {0, -5, 8, 0}, {INT32_MAX, 0, INT32_MIN, 6}};
  for (const Case& c : refused)
    EXPECT_FALSE(m.SavePicture("Bad", c.left, c.top, c.right, c.bottom)) << c.left << "," << c.top;

  // A rectangle reaching past the viewport keeps the part inside it.
  struct Clipped {
    Case rect;
    int32_t width, height;
    std::vector<uint8_t> firstPixel;
  } clipped[] = {{{-1, 0, 3, 3}, 3, 3, {0, 0, 0, 0xFF}},
                 {{6, 4, 9, 7}, 2, 2, {6, 4, 10, 0xFF}},
                 {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 8, 6, {0, 0, 0, 0xFF}}};
  for (const Clipped& c : clipped) {
    encoded.clear();
    ASSERT_TRUE(m.SavePicture("Clip", c.rect.left, c.rect.top, c.rect.right, c.rect.bottom)) << c.rect.left;
    ASSERT_EQ(encoded.size(), 1u);
    EXPECT_EQ(encoded[0].width, c.width);
    EXPECT_EQ(encoded[0].height, c.height);
    EXPECT_EQ(std::vector<uint8_t>(encoded[0].pixels.begin(), encoded[0].pixels.begin() + 4), c.firstPixel);
  }
  capture.reset();
  EXPECT_FALSE(m.SavePicture("NoCapture", 0, 0, 1, 1));
  EXPECT_EQ(m.GameStore().GetChunk("BAD"), nullptr);
}

// ---- failed writes ---------------------------------------------------------------

// Lowers the largest file this process may write, as a full disk would stop it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with "File too large", which the code under test can report.
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without special rights.
    lower.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_;
};

TEST_F(LoadSaveTest, FailedWritesLeaveTheOldFilesWhole) {
  enum Failure { kInjected, kFullFileSystem, kReadOnlyFolder };
  std::vector<Failure> failures = {kInjected, kFullFileSystem};
  if (::geteuid() != 0) failures.push_back(kReadOnlyFolder);  // permissions do not stop root

  for (Failure failure : failures) {
    SCOPED_TRACE(failure);
    // The injected case of an earlier pass left this on, and the setup below needs writes that
    // work.
    failWrites = false;
    CLoadSave& m = Make();
    m.GameStore().SetChunk(std::make_unique<OutputBuffer>("a"), "Hero");
    m.AtticStore().SetChunk(std::make_unique<OutputBuffer>("a"), "Attic1");
    auto big = std::make_unique<OutputBuffer>("big");
    // The limit used below is 4096 bytes. Without this chunk the attic could fit under it, and its
    // write would succeed where a failure is wanted.
    big->AppendBytes(std::string(100000, 'b').data(), 100000);  // beyond the lowered size limit
    m.AtticStore().SetChunk(std::move(big), "Big");
    ASSERT_TRUE(m.SaveGame("Slot", false));
    ASSERT_TRUE(m.WriteAtticFile());
    const std::string atticPath = m.AtticPath();
    const std::string saveBefore = FileBytes(SavePath("Slot"));
    const std::string atticBefore = FileBytes(atticPath);
    const size_t files = FilesInFolder();
    events.clear();

    // Switching this on before Make does no harm: the attic was just written, so the old manager
    // has no change to write as it is replaced.
    failWrites = failure == kInjected;
    CLoadSave& failing = Make();  // reads the attic back
    auto changed = std::make_unique<OutputBuffer>("b");
    *changed << int32_t(2);
    failing.GameStore().SetChunk(std::move(changed), "Hero");
    failing.NoteSceneStarted();
    failing.AtticStore().SetChunk(std::make_unique<OutputBuffer>("b"), "Attic2");
    // Held in an optional so that the limit can start after the good files exist and end before
    // they are checked, all within one pass.
    std::optional<FileSizeLimit> limit;
    if (failure == kFullFileSystem) limit.emplace(4096);
    if (failure == kReadOnlyFolder)
      std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    // Each failure says which step failed and why.
    const std::string reason = failure == kInjected         ? "writing it failed: No space left on device"
                               : failure == kFullFileSystem ? "writing it failed: File too large"
                                                            : "opening it for writing failed: Permission denied";
    ::testing::internal::CaptureStderr();
    // Asked for as "slot", but the error names Slot.sav: the existing file is found first and
    // keeps its spelling.
    EXPECT_FALSE(failing.SaveGame("slot", false));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(failing.LastError(),
              "Could not save game: the file '" + SavePath("Slot") + "' could not be written: " + reason);
    EXPECT_EQ(printed, failing.LastError() + "\n");
    EXPECT_FALSE(failing.WriteAtticFile());
    EXPECT_EQ(failing.LastError(), "Could not save attic: the file '" + atticPath + "' could not be written: " + reason);
    EXPECT_FALSE(failing.SaveGame("Autosave", true));
    EXPECT_TRUE(failing.HasUnsavedChanges());
    EXPECT_TRUE(failing.GameStore().IsDirty()) << "what was not written is still unsaved";
    EXPECT_TRUE(failing.AtticStore().IsDirty());
    EXPECT_TRUE(events.empty()) << "no held-back action after a failed save";
    manager.reset();  // the attic write at exit fails the same way, with a warning only

    // The limit and the folder's rights are put back before the checks, because without write
    // permission on the folder the files couldn't be removed at the end of the pass.
    limit.reset();
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(FileBytes(SavePath("Slot")), saveBefore);
    EXPECT_EQ(FileBytes(atticPath), atticBefore);
    EXPECT_EQ(FilesInFolder(), files) << "no temporary file is left behind";
    // Both files go, so the next pass starts with an empty folder and doesn't read this pass's
    // attic back in.
    std::filesystem::remove(SavePath("Slot"));
    std::filesystem::remove(atticPath);
    events.clear();
  }
}

}  // namespace
