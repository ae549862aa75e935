// Broken save and attic files: each is refused with a clear error, nothing is
// read past the data, and a refused load leaves the running game as it was.

#include <gtest/gtest.h>

#include <cstring>

#include "base/errors.h"
#include "load_save_fixture.h"

namespace {

using load_save_testing::LoadSaveFixture;

// Offsets in the cases below count from here: the count at +0, key A at +4, its length at +68,
// "abc" at +72, key B at +75 and its length at +139, so the file ends at +143.
constexpr size_t kList = 205020;  // the chunk list of a save file

// The four bytes are in the machine's own byte order, which the comparison with the written file
// below relies on.
std::string Int(int32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}
// Pads with zeros to the 64 bytes a key takes in the file. A name longer than 64 would make the
// subtraction wrap around, so keep test keys short.
std::string Key(const std::string& k) { return k + std::string(64 - k.size(), '\0'); }
// Overwrites in place, so the length stays the same as long as the offset plus the new text fits
// in the file. That way a patched case is damaged only in its content, not in its size.
std::string Patched(std::string bytes, size_t offset, const std::string& with) {
  return bytes.replace(offset, with.size(), with);
}

using CorruptFileTest = LoadSaveFixture;

TEST_F(CorruptFileTest, BrokenSavesAreRefusedBeforeTheGameChanges) {
  CLoadSave& m = Make();
  auto a = std::make_unique<OutputBuffer>("a");
  a->AppendBytes("abc", 3);
  m.GameStore().SetChunk(std::move(a), "A");
  // An empty buffer, so that the good file also holds a chunk of length 0 at its very end.
  m.GameStore().SetChunk(std::make_unique<OutputBuffer>("b"), "B");
  ASSERT_TRUE(m.SaveGame("Good", false));
  const std::string good = FileBytes(SavePath("Good"));
  // The chunk list: count, key A, 3, "abc", key B, 0.
  ASSERT_EQ(good.substr(kList), Int(2) + Key("A") + Int(3) + "abc" + Key("B") + Int(0));

  struct Case {
    std::string what;
    std::string bytes;
  };
  std::vector<Case> cases;
  // The cuts fall inside and on the borders of fields. From kList on they leave half a count (+2),
  // no first key (+4), half a key (+40), half a length (+70), part of "abc" (+74), no second key
  // (+75) and no last length (+139).
  for (size_t cut : {size_t(0), size_t(3), size_t(4), size_t(24), size_t(8232), size_t(8246), size_t(8288),
                     size_t(100000), size_t(204896), size_t(204960), size_t(204968), size_t(204971), size_t(204972),
                     size_t(204990), kList - 1, kList, kList + 2, kList + 4, kList + 40, kList + 68, kList + 70,
                     kList + 72, kList + 74, kList + 75, kList + 139, good.size() - 1})
    cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});
  cases.push_back({"negative count", Patched(good, kList, Int(-1))});
  cases.push_back({"huge count", Patched(good, kList, Int(INT32_MAX))});
  // A third chunk is announced, but the data ends after the second.
  cases.push_back({"count too large", Patched(good, kList, Int(3))});
  // The first chunk reads well and key B with its length is left over, so the reader has to check
  // that it used up the whole file.
  cases.push_back({"count too small", Patched(good, kList, Int(1))});
  cases.push_back({"negative length", Patched(good, kList + 68, Int(-1))});
  cases.push_back({"huge length", Patched(good, kList + 68, Int(INT32_MAX))});
  // The data becomes "abcB", which leaves 63 bytes of key and 4 of length. The next chunk needs 64
  // + 4 = 68, one more than there are.
  cases.push_back({"length into the next chunk", Patched(good, kList + 68, Int(4))});
  cases.push_back({"duplicate key", Patched(good, kList + 75, Key("A"))});
  // The first key becomes "b" beside the later "B": keys that differ only in case count as the
  // same key.
  cases.push_back({"duplicate key in another case", Patched(good, kList + 4, Key("b"))});
  cases.push_back({"trailing bytes", good + "x"});
  // The title starts at 204896. Changing its first letter to "d" is enough for a refusal, so
  // titles are compared with case.
  cases.push_back({"title in another case", Patched(good, 204896, "d")});
  // Zeros up to and including the count: the chunk list by itself is a valid empty one, so the
  // refusal has to come from the header.
  cases.push_back({"no title", std::string(kList + 4, '\0')});

  // Marks the running game with a day and a chunk that the good save does not hold, so that any
  // part of a load that slips through shows up in the checks of the loop.
  flow.day = 77;
  m.GameStore().SetChunk(std::make_unique<OutputBuffer>("live"), "LIVE");
  // Forgets what the setup recorded; from here on an event can only come from a refused load.
  events.clear();
  for (const Case& c : cases) {
    WriteBytes(SavePath("Bad"), c.bytes);
    bool wasAutosave = false;
    EXPECT_FALSE(m.LoadGame("Bad", &wasAutosave)) << c.what;
    EXPECT_NE(m.LastError().find("Saved game is corrupted: " + SavePath("Bad")), std::string::npos)
        << c.what << ": " << m.LastError();
    EXPECT_NE(m.GameStore().GetChunk("LIVE"), nullptr) << c.what;
    EXPECT_EQ(flow.day, 77) << c.what;
    EXPECT_TRUE(events.empty()) << c.what << ": nothing was torn down";
    EXPECT_FALSE(m.IsLoading()) << c.what;
    // A header can be read without the chunk list, so only files that end before byte 204972 must
    // fail here too. Longer cases may still show a readable header although their list is broken.
    if (c.bytes.size() < 204972) {
      EXPECT_FALSE(m.ReadSaveHeader("Bad").has_value()) << c.what;
    }
  }

  EXPECT_FALSE(m.LoadGame("Absent"));
  EXPECT_NE(m.LastError().find("Saved game 'Absent' does not exist"), std::string::npos) << m.LastError();
  // After the whole row of refusals the same manager still loads a good file, and the load
  // replaces the store: LIVE is gone and only A and B remain.
  ASSERT_TRUE(m.LoadGame("Good")) << m.LastError();
  EXPECT_EQ(m.GameStore().Keys(), (std::vector<std::string>{"A", "B"}));
}

// A save or attic file longer than either may be (a sparse file: long, yet
// almost nothing on disk) is refused by its size before a byte of it is read.
TEST_F(CorruptFileTest, FilesLongerThanASaveMayBeAreRefusedUnread) {
  // One byte over the limit, the smallest size that must be refused.
  const uintmax_t tooLong = uintmax_t{CLoadSave::kMaxFileBytes} + 1;
  const std::string limit = " bytes, more than a saved game may hold (256 MB)";
  {
    CLoadSave& m = Make();
    ASSERT_TRUE(m.SaveGame("Huge", false));
    std::filesystem::resize_file(SavePath("Huge"), tooLong);
    EXPECT_FALSE(m.LoadGame("Huge"));
    EXPECT_EQ(m.LastError(), "Saved game is corrupted: " + SavePath("Huge") + ": the file holds " +
                                 std::to_string(tooLong) + limit);
    manager.reset();
  }
  const std::string attic = (folder / "Attic.att").string();
  // A count of zero is a valid attic, so its size alone is what makes the grown file unacceptable.
  WriteBytes(attic, Int(0));
  std::filesystem::resize_file(attic, tooLong);
  EXPECT_FATAL(Make(), "CLoadSave::LoadAtticFile",
               "Attic file is corrupted: " + attic + ": the file holds " + std::to_string(tooLong) + limit);
  manager.reset();
  // The refused attic was moved to this name.
  std::filesystem::remove(attic + ".damaged");
}

// A save of another game names that game's title in its refusal: a title
// made of escape sequences is written out in the log, not played on a
// terminal that shows it.
TEST_F(CorruptFileTest, AnotherGamesTitleReachesTheLogPrintable) {
  title = "\x1B]0;owned\x07\x1B[2J";
  ASSERT_TRUE(Make().SaveGame("Other", false));
  // The save now belongs to a game of another title than the running one, which is what gets it
  // refused.
  title = "Demo Game";
  CLoadSave& m = Make();
  const std::string log = (folder / "Debug.LOG").string();
  ErrorReporting::SetDebugOutput(true);
  ASSERT_TRUE(ErrorReporting::OpenLog(log));
  // Takes the request path instead of calling LoadGame, because this test is about what gets
  // written to the log.
  m.RequestLoad("Other");
  m.ProcessPendingLoad();
  // Closed before it is read back, so that the whole text is in the file.
  ErrorReporting::CloseLog();
  EXPECT_NE(m.LastError().find("belongs to the game"), std::string::npos) << m.LastError();
  const std::string written = FileBytes(log);
  // The doubled backslashes stand for the visible characters \x1B and \x07, four for each escaped
  // byte.
  EXPECT_NE(written.find("belongs to the game '\\x1B]0;owned\\x07\\x1B[2J'"), std::string::npos) << written;
  // Neither raw control byte may appear anywhere in the log, not just in the title.
  EXPECT_EQ(written.find_first_of("\x1B\x07"), std::string::npos) << written;
}

TEST_F(CorruptFileTest, BrokenAtticsAreFatalAndPutAside) {
  // An attic is the bare chunk list, with no header before it.
  const std::string good = Int(2) + Key("A") + Int(3) + "abc" + Key("B") + Int(0);
  // The cut-data case keeps 4 + 64 + 4 + 1 = 73 bytes, one of the three that the length promises.
  // The duplicate-key case again differs only in case, "A" and "a".
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"short count", std::string("\x01\0", 2)},
      {"negative count", Int(-2)},
      {"huge count", Int(INT32_MAX) + Key("A") + Int(0)},
      {"cut key", good.substr(0, 20)},
      {"cut data", good.substr(0, 4 + 64 + 4 + 1)},
      {"negative length", Int(1) + Key("A") + Int(-1)},
      {"duplicate key", Int(2) + Key("A") + Int(0) + Key("a") + Int(0)},
      {"trailing bytes", good + std::string(1, '\0')},
  };
  const std::string attic = (folder / "Attic.att").string();
  const std::string aside = attic + ".damaged";
  for (const Case& c : cases) {
    WriteBytes(attic, c.bytes);
    try {
      Make();
      ADD_FAILURE() << c.what << ": no fatal error";
    } catch (const FatalErrorRaised& fatal) {
      EXPECT_EQ(fatal.module, "CLoadSave::LoadAtticFile");
      EXPECT_EQ(fatal.message.find("Attic file is corrupted: " + attic + ": "), 0u) << fatal.message;
      EXPECT_NE(fatal.message.find("; it was moved to '" + aside + "'"), std::string::npos) << fatal.message;
    }
    // The fixture still holds the manager after the throw, and nothing of the chunks read before
    // the damage was kept, even where key A was whole.
    EXPECT_EQ(manager->AtticStore().Size(), 0u) << c.what;
    manager.reset();
    // Put aside whole, never overwritten, so that the next start works.
    EXPECT_FALSE(std::filesystem::exists(attic)) << c.what;
    // The aside file of the case before is still there, so a later damaged attic takes the place
    // of an earlier one under the same name.
    EXPECT_EQ(FileBytes(aside), c.bytes) << c.what;
    EXPECT_EQ(Make().AtticStore().Size(), 0u) << c.what;
    manager.reset();
  }
  std::filesystem::remove(aside);
  // A folder where the attic should be, spelled in capitals: it is found without regard to case,
  // cannot be read as a file, and is moved aside under its own spelling.
  std::filesystem::create_directory(folder / "ATTIC.ATT");
  EXPECT_FATAL(Make(), "CLoadSave::LoadAtticFile", "the file cannot be read");
  manager.reset();
  EXPECT_TRUE(std::filesystem::is_directory(folder / "ATTIC.ATT.damaged"));
  std::filesystem::remove(folder / "ATTIC.ATT.damaged");

  WriteBytes(attic, good);
  EXPECT_EQ(Make().AtticStore().Keys(), (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(std::filesystem::exists(aside)) << "a good attic stays where it is";
  // Four zero bytes are a good empty attic, unlike the file of no bytes among the cases above.
  WriteBytes(attic, Int(0));
  EXPECT_EQ(Make().AtticStore().Size(), 0u);
}

}  // namespace
