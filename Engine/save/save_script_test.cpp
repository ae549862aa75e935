/*
 * Runs short Lua scripts against live Save and Load objects and compares what the scripts see, the
 * errors they raise, the raw bytes of stored chunks and the files on disk. The fixture builds a
 * manager, the two script objects and one Lua state for each test, and results come back as text,
 * tables through the Lua function dump. The format is checked from both ends: scripts save and the
 * bytes are compared with ones built by Int, Double and Str, or SetChunkBytes plants bytes by hand
 * and scripts load them. Globals set by one script stay in the state for later scripts of the same
 * test.
 */
#include "save/save_script.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "load_save_fixture.h"
#include "lua_script.h"
#include "save/script_data.h"
#include "scene/values/point_script.h"
#include "scene/values/rect_script.h"
#include "script/script_state.h"

namespace {

using load_save_testing::LoadSaveFixture;

// Writes a value the way a script sees it: tables with their keys sorted,
// number keys in brackets, strings quoted with their bytes escaped, rectangles
// with their corners.
const char* const kDump = R"(
function dump(v)
  local t = type(v)
  if t == 'string' then return '"' .. (v:gsub('%z', '\\0')) .. '"' end
  if t == 'userdata' then return getmetatable(v) .. string.format('(%d,%d,%d,%d)', v.left, v.top, v.right, v.bottom) end
  if t ~= 'table' then return tostring(v) end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b) return type(a) .. tostring(a) < type(b) .. tostring(b) end)
  local parts = {}
  for _, k in ipairs(keys) do
    local key = type(k) == 'string' and k or '[' .. dump(k) .. ']'
    parts[#parts + 1] = key .. '=' .. dump(v[k])
  end
  return '{' .. table.concat(parts, ',') .. '}'
end
)";

// "Save" and "Load" over a manager in a temporary folder, in a scene's state.
class SaveObjectsTest : public LoadSaveFixture {
 protected:
  struct Case {
    const char* code;
    const char* expected;  // the value's dump, or a fragment of the error
  };

  // Order matters here: save and load hold a reference to the manager, so Make has to run before
  // them, and dump can only be defined once the state exists.
  void SetUp() override {
    LoadSaveFixture::SetUp();
    // An image 8 wide and 6 high with 4 bytes per pixel, 192 bytes in all. The screenshot test
    // relies on these two sizes when it expects rectangles to be clipped.
    capture = CapturedImage{8, 6, std::vector<uint8_t>(8 * 6 * 4, 0x7F)};
    Make();
    // The lambda searches texts on each call instead of copying it, so a test can add a key after
    // Save has been built, as the file-function test does with ONE_KEY.
    save.emplace(*manager, [this](const std::string& key) -> std::optional<std::string> {
      auto found = texts.find(key);
      if (found == texts.end()) return std::nullopt;
      return found->second;
    });
    load.emplace(*manager);
    L = Lua::State::CreateAndInit(false, "Scene_SC");
    ASSERT_NE(L, nullptr);
    ASSERT_EQ(Run(kDump), "");
  }

  // Takes things down in the reverse order of SetUp: the state goes while the objects its scripts
  // reach still exist, and the objects go before the fixture that owns the manager they refer to.
  void TearDown() override {
    // L stays null when SetUp stops before the state is created, and lua_close must not be given a
    // null state.
    if (L) lua_close(L);
    load.reset();
    save.reset();
    LoadSaveFixture::TearDown();
  }

  std::string Run(const std::string& code) { return RunLua(L, code); }
  std::string Eval(const std::string& expression) { return EvalLua(L, expression); }
  // Compares the whole text of each result, in list order, so a case may depend on what an earlier
  // one did to the store or the disk.
  void ExpectValues(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.code;
  }
  // A script that raises nothing gives an empty string, in which no fragment is found, so a
  // missing error fails the case. The fragment itself must not be empty, since that would match
  // everything.
  void ExpectErrors(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      const std::string error = Run(c.code);
      EXPECT_NE(error.find(c.expected), std::string::npos) << c.code << "\n  gave: " << error;
    }
  }

  std::string ChunkBytes(const std::string& key) {
    const OutputBuffer* chunk = manager->GameStore().GetChunk(key);
    return chunk ? std::string(reinterpret_cast<const char*>(chunk->Data()), chunk->Length()) : "<none>";
  }
  // Goes around the script-data writer, so a test can plant bytes that no script could save. The
  // key also becomes the name of the buffer, and the error messages are expected to quote it.
  void SetChunkBytes(const std::string& key, const std::string& bytes) {
    auto chunk = std::make_unique<OutputBuffer>(key);
    chunk->AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    manager->GameStore().SetChunk(std::move(chunk), key);
  }

  // BAD_KEY is a key that exists but whose text fails the name check, which separates the "does
  // not exist" error from the "is an invalid name" error.
  std::map<std::string, std::string> texts{{"SAVE_KEY", "Chapter 2"}, {"BAD_KEY", "a:b"}};
  Lua::RectHelper rectHelper;
  // Lets scripts build points. No saver or loader is registered for them here, so the tests use a
  // point as the userdata that must be refused.
  Lua::PointHelper pointHelper;
  // Both are optional because they need the manager, which does not exist until SetUp has run.
  std::optional<Lua::Save> save;
  std::optional<Lua::Load> load;
  lua_State* L = nullptr;
};

// ---- the script-data format ------------------------------------------------------------

// Little-endian pieces of a chunk.
std::string Int(int32_t value) {
  // Shifting the unsigned value gives the same order on any host. 5 becomes 05 00 00 00, and -1,
  // the end tag of a table, becomes FF FF FF FF.
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  return bytes;
}
std::string Double(double value) {
  // memcpy takes the bit pattern without breaking the aliasing rules. For 1.0 it is
  // 0x3FF0000000000000, which gives six zero bytes, then F0 and 3F.
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  std::string bytes(8, '\0');
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return bytes;
}
// The count is in bytes and has no terminator: Str("k") is 01 00 00 00 followed by the single byte
// 6B.
std::string Str(const std::string& text) { return Int(static_cast<int32_t>(text.size())) + text; }
// A std::string copy of the view, so that chunks can be put together with plain +.
const std::string kMarker(kScriptDataMarker);

TEST_F(SaveObjectsTest, ValuesComeBackWithTheirTypes) {
  // dump sorts keys by type name followed by text, so "booleantrue" comes before "number2.5" and
  // "number7" whatever order the table yields them in. The expected texts have to follow that
  // order.
  const Case cases[] = {
      {"'lantern'", "\"lantern\""},
      {"12.5", "12.5"},
      {"-0.25", "-0.25"},
      {"1e300", "1e+300"},
      {"true", "true"},
      {"false", "false"},
      {"''", "\"\""},
      {"'a\\0b\\0'", "\"a\\0b\\0\""},
      {"{}", "{}"},
      {"{[2.5] = 'x', [7] = false, [true] = 0}", "{[true]=0,[2.5]=\"x\",[7]=false}"},
      {"{[{1}] = {}}", "{[{[1]=1}]={}}"},
      {"Rect:New(-3, 4, 100, 2000000000)", "QV.Rect(-3,4,100,2000000000)"},
      {"{door = Rect:New(1, 2, 3, 4), list = {Rect:New(5, 6, 7, 8)}}",
       "{door=QV.Rect(1,2,3,4),list={[1]=QV.Rect(5,6,7,8)}}"},
  };
  for (const Case& c : cases) {
    // Each round saves under the same key and replaces the previous value. Loading with another
    // spelling of the key checks the upper-casing on the way.
    ASSERT_EQ(Run(std::string("Save:Data('Value', ") + c.code + ")"), "") << c.code;
    EXPECT_EQ(Eval("dump(Load:Data('VALUE'))"), c.expected) << c.code;
  }
  // Integer keys stay numbers: t[1] finds them, not t['1'].
  ASSERT_EQ(Run("Save:Data('Nested', {a = {1, 2}, b = true})"), "");
  ExpectValues({{"dump(Load:Data('Nested'))", "{a={[1]=1,[2]=2},b=true}"},
                {"Load:Data('nested').a[2]", "2"},
                {"type(next(Load:Data('nested').a))", "number"},
                {"#Load:Data('Nested').a", "2"},
                {"Load:Data('Nested').a['1']", "nil"}});
  // Strings keep their NUL bytes and their length.
  ASSERT_EQ(Run("Save:Data('Nul', 'a\\0b')"), "");
  ExpectValues({{"#Load:Data('Nul')", "3"}, {"Load:Data('Nul') == 'a\\0b'", "true"}});
}

TEST_F(SaveObjectsTest, ChunksHoldTheMarkerAndTaggedValues) {
  ASSERT_EQ(Run("Save:Data('Bytes', {[1] = 'a\\0b'})"), "");
  // Traced: table tag 5, key tag 3 with the double 1, value tag 4 with count 3 and three bytes,
  // end tag -1, which is 31 bytes after the marker. The explicit 3 is needed because the literal
  // would otherwise end at its NUL.
  EXPECT_EQ(ChunkBytes("BYTES"), kMarker + Int(5) + Int(3) + Double(1) + Int(4) + Str(std::string("a\0b", 3)) + Int(-1));
  ASSERT_EQ(Run("Save:Data('Bytes', Rect:New(1, -2, 3, 4))"), "");
  // A userdata carries its type name as a counted string, then whatever its saver wrote, here the
  // four edges as 32-bit integers with no tags of their own.
  EXPECT_EQ(ChunkBytes("BYTES"), kMarker + Int(7) + Str("QV.Rect") + Int(1) + Int(-2) + Int(3) + Int(4));
  ASSERT_EQ(Run("Save:Data('Bytes', false)"), "");
  EXPECT_EQ(ChunkBytes("BYTES"), kMarker + Int(1) + std::string(1, '\0'));
  // The store files the chunk under the upper-case key, while the buffer keeps the name as the
  // script spelled it.
  EXPECT_EQ(manager->GameStore().GetChunk("BYTES")->Name(), "Bytes");
}

TEST_F(SaveObjectsTest, KeysIgnoreCaseAndNilRemovesTheChunk) {
  ASSERT_EQ(Run("Save:Data('Progress', 3)"), "");
  EXPECT_EQ(manager->GameStore().Keys(), (std::vector<std::string>{"PROGRESS"}));
  ExpectValues({{"Load:Data('PROGRESS')", "3"}, {"Load:Data('progress')", "3"}, {"Load:Attic('Progress')", "nil"}});

  // The value is saved again in each round so that both forms have something to remove: the
  // argument left out and the argument given as nil are different cases to the Lua API.
  for (const char* removal : {"Save:Data('PROGRESS')", "Save:Data('progress', nil)"}) {
    ASSERT_EQ(Run("Save:Data('Progress', 3)"), "");
    ASSERT_EQ(Run(removal), "") << removal;
    EXPECT_EQ(manager->GameStore().GetChunk("PROGRESS"), nullptr) << removal;
    EXPECT_EQ(Eval("Load:Data('Progress')"), "nil") << removal;
  }
  EXPECT_EQ(Eval("Load:Data('Never')"), "nil");

  // The attic is a store of its own.
  ASSERT_EQ(Run("Save:Attic('Seen', {intro = true})"), "");
  ExpectValues({{"dump(Load:Attic('SEEN'))", "{intro=true}"}, {"Load:Data('Seen')", "nil"}});
  EXPECT_TRUE(manager->AtticStore().IsDirty());
  ASSERT_EQ(Run("Save:Attic('seen')"), "");
  EXPECT_EQ(manager->AtticStore().Size(), 0u);
}

TEST_F(SaveObjectsTest, ValuesThatCannotBeKeptAreRefusedAndStoreNothing) {
  // Puts a known value into both stores. Reading it back after the refusals shows that a failed
  // save leaves the earlier chunk in place.
  ASSERT_EQ(Run("Save:Data('Keep', 'old') Save:Attic('Keep', 'old')"), "");
  // deep is one table plus 100 nested in it, 101 levels, one over the limit, while fine has 99
  // nested and so exactly 100. ring reaches itself through two tables in between, so a check of
  // the direct parent alone would miss it.
  ASSERT_EQ(Run("loop = {} loop.self = loop "
                "ring = {a = {}} ring.a.b = {ring} "
                "deep = {} local t = deep for i = 1, 100 do t.next = {} t = t.next end "
                "fine = {} t = fine for i = 1, 99 do t.next = {} t = t.next end "
                "shared = {} twice = {shared, shared}"),
            "");
  // The same text is expected from Save:Attic, because the message is built from the object name
  // with ":Data" appended to it.
  const char* const refused = "Save:Data can only save tables, numbers, booleans, strings and nils";
  // Some cases fail only after part of the value has been written, such as the function inside the
  // third element, so they also cover a buffer abandoned halfway.
  ExpectErrors({{"Save:Data('Keep', string.len)", refused},
                {"Save:Data('Keep', function() end)", refused},
                {"Save:Data('Keep', {1, 2, {f = string.len}})", refused},
                {"Save:Data('Keep', {[string.len] = 1})", refused},
                {"Save:Data('Keep', Point:New(1, 2))", refused},
                {"Save:Data('Keep', Save)", refused},
                {"Save:Attic('Keep', {Point:New(1, 2)})", refused},
                {"Save:Data('Keep', loop)", "a table that contains itself"},
                {"Save:Data('Keep', ring)", "a table that contains itself"},
                {"Save:Attic('Keep', {[loop] = 1})", "a table that contains itself"},
                {"Save:Data('Keep', deep)", "nested deeper than 100"},
                {"Save:Data(12, 1)", "string expected, got number"},
                {"Save.Data('Keep', 1)", "QV.Save expected"},
                {"Save:Nothing()", "QV.Save does not have field 'Nothing'"}});
  ExpectValues({{"Load:Data('Keep')", "old"}, {"Load:Attic('Keep')", "old"}});

  // A table met twice, not inside itself, is kept twice; 100 levels are kept.
  ASSERT_EQ(Run("Save:Data('Twice', twice) Save:Data('Fine', fine)"), "");
  // The Lua loop counts the steps from table to table, so 100 levels give 99.
  ExpectValues({{"dump(Load:Data('Twice'))", "{[1]={},[2]={}}"},
                {"(function() local t, n = Load:Data('Fine'), 0 while t.next do t, n = t.next, n + 1 end "
                 "return n end)()",
                 "99"}});
}

TEST_F(SaveObjectsTest, DataThatIsNotScriptDataReadsAsNilOrIsRefused) {
  // Builds 101 table tags, each followed by the key "n", whose value is the next table. The
  // outermost is read at depth 0 and the last at depth 100, where it is refused. No end tags are
  // needed, since the reader never gets that far.
  const std::string nested100 = [] {
    std::string bytes;
    for (int i = 0; i < 101; ++i) bytes += Int(5) + Int(4) + Str("n");
    return bytes;
  }();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Here the second member is only the label printed on failure; the expected result is nil for
  // each of these rows.
  const Case nils[] = {
      {"", "empty"},
      {"qwvtrpxle41mzk7fh8 wc506 ybnrtu", "one byte short of the marker"},
      {"qwvtrpxle41mzk7fh8 wc506 ybnrtuZ", "another marker"},
      {"qwvtrpxle41mzk7fh8 wc506 ybnrtuz", "the marker alone"},
  };
  for (const Case& c : nils) {
    SetChunkBytes("Odd", c.code);
    EXPECT_EQ(Eval("Load:Data('Odd')"), "nil") << c.expected;
  }
  // The reader meets the end tag where a value should be and pushes nothing, which has to come out
  // as nil and not as an error.
  SetChunkBytes("Odd", kMarker + Int(-1));
  EXPECT_EQ(Eval("Load:Data('Odd')"), "nil") << "only the end tag";

  // The chunks are std::string because their tags contain NUL bytes, at which a const char* would
  // end. The rows are of two kinds: whole data that breaks the format, and data that ends too
  // early, such as a count of 5 with only 3 bytes left.
  struct Bytes {
    std::string chunk;
    const char* fragment;
  } refused[] = {
      {kMarker + Int(2), "Load:Data can only load tables, numbers, booleans, strings and nils"},
      {kMarker + Int(6), "can only load"},
      {kMarker + Int(7) + Str("QV.Point") + Int(1) + Int(2), "can only load"},
      {kMarker + Int(5) + Int(0) + Int(1) + std::string(1, '\1') + Int(-1), "can only load"},  // a nil key
      {kMarker + Int(5) + Int(3) + Double(nan) + Int(0) + Int(-1), "can only load"},       // a NaN key
      {kMarker + Int(5) + Int(4) + Str("k") + Int(-1), "can only load"},  // the table ends after a key
      {kMarker + nested100, "nested deeper than 100"},
      {kMarker + Int(4) + Int(5) + "abc", "Incorrect AR size: Odd"},
      {kMarker + Int(4) + Int(-1) + "abc", "Incorrect AR size: Odd"},
      {kMarker + Int(3) + "1234", "Incorrect AR size: Odd"},
      {kMarker + Int(1), "Incorrect AR size: Odd"},
      {kMarker + Int(5) + Int(4) + Str("k") + Int(1), "Incorrect AR size: Odd"},
      {kMarker + Int(5), "Incorrect AR size: Odd"},  // a table never ended
      {kMarker + Int(7) + Str("QV.Rect") + Int(1) + Int(2), "Incorrect AR size: Odd"},
      {kMarker + Int(7) + Int(INT32_MAX), "Incorrect AR size: Odd"},
  };
  for (const Bytes& c : refused) {
    SetChunkBytes("Odd", c.chunk);
    const std::string error = Run("Load:Data('Odd')");
    EXPECT_NE(error.find(c.fragment), std::string::npos) << "gave: " << error;
  }
}

TEST_F(SaveObjectsTest, DamagedDataIsAScriptErrorNamingTheKeyAndTheGameGoesOn) {
  // The unknown tags stand in two places, 9 as the outermost value and 64 where a table key is
  // due, so the message is checked at the top and inside a table.
  const struct {
    std::string chunk;
    const char* fragment;
  } damaged[] = {
      {kMarker + Int(3) + "1234", "the data under \"Odd\" is damaged: Incorrect AR size: Odd"},  // a number cut short
      {kMarker + Int(4) + Int(9) + "ab", "the data under \"Odd\" is damaged: Incorrect AR size: Odd"},
      {kMarker + Int(4) + Int(-1), "the data under \"Odd\" is damaged: Incorrect AR size: Odd"},
      {kMarker + Int(5) + Str("k") + Int(1), "the data under \"Odd\" is damaged: Incorrect AR size: Odd"},
      {kMarker + Int(5), "the data under \"Odd\" is damaged: Incorrect AR size: Odd"},  // a table never ended
      {kMarker + Int(7) + Str("QV.Rect") + Int(1), "the data under \"Odd\" is damaged: Incorrect AR size: Odd"},
      {kMarker + Int(9), "unknown type 9 in the data under \"Odd\""},
      {kMarker + Int(5) + Int(64) + Int(0), "unknown type 64 in the data under \"Odd\""},
  };
  // ok, err and after are globals on purpose, since the Eval calls below run as separate chunks
  // and could not see locals.
  for (const auto& c : damaged) {
    SetChunkBytes("Odd", c.chunk);
    // The error reaches the script, which carries on after it.
    ASSERT_EQ(Run("ok, err = pcall(function() return Load:Data('Odd') end) after = 'went on'"), "");
    EXPECT_EQ(Eval("ok"), "false");
    EXPECT_NE(Eval("err").find(c.fragment), std::string::npos) << "gave: " << Eval("err");
    EXPECT_EQ(Eval("after"), "went on");
    // Data still whole under another key reads as before.
    ASSERT_EQ(Run("Save:Data('Fine', {1, 'two'})"), "");
    EXPECT_EQ(Eval("dump(Load:Data('Fine'))"), "{[1]=1,[2]=\"two\"}");
  }
}

// ---- the save-file functions ------------------------------------------------------------

TEST_F(SaveObjectsTest, GameSavesAnAutosaveUnderTheNameOrTheTextOfAKey) {
  // The flag is set first so that the later check means something: an autosave has to leave it
  // standing.
  manager->SetUnsavedChanges(true);
  ASSERT_EQ(Run("Save:Game('Chapter 1', false)"), "");
  ASSERT_TRUE(std::filesystem::exists(SavePath("Chapter 1")));
  // Four bytes at a fixed offset are compared with the integer 1, so a change to the length of
  // anything stored before that offset breaks this line.
  EXPECT_EQ(FileBytes(SavePath("Chapter 1")).substr(204968, 4), Int(1)) << "the autosave marker";
  EXPECT_TRUE(manager->HasUnsavedChanges());
  EXPECT_TRUE(events.empty()) << "no held-back action runs after an autosave";

  ASSERT_EQ(Run("Save:Game('SAVE_KEY')"), "");
  EXPECT_TRUE(std::filesystem::exists(SavePath("Chapter 2")));
  EXPECT_FALSE(std::filesystem::exists(SavePath("SAVE_KEY")));

  // 'Chapter 2' fails without the flag although a save of that name exists, because the argument
  // is then taken as a key and only SAVE_KEY has that text.
  ExpectErrors({{"Save:Game('Chapter 2')", "Save game autotext reference 'Chapter 2' does not exist"},
                {"Save:Game('a:b', false)", "Save game file name 'a:b' is an invalid name"},
                {"Save:Game('BAD_KEY')", "Save game file name 'a:b' is an invalid name"},
                {"Save:Game('_startnewgame_', false)", "is an invalid name"},
                {"Save:Game('x', 1)", "boolean expected, got number"},
                {"Save:Game(7, false)", "string expected, got number"}});
}

// A save the disk refuses, through a writer that fails and through a real
// file-size limit (in a child, SIGXFSZ ignored, as a full disk answers):
// "Save:Game" answers false with a warning that says why, and the script,
// a scene's body say, goes on.
TEST_F(SaveObjectsTest, GameThatCannotWriteAnswersFalseAndTheScriptGoesOn) {
  WarningLog warnings;
  // The chunk alone is 200000 bytes, far above the 4096-byte limit set in the child, so the save
  // cannot fit by chance.
  ASSERT_EQ(Run("Save:Data('Big', string.rep('x', 200000))"), "");
  const char* const kScript = "saved = Save:Game('Chapter 1', false); after = true";
  enum Failure { kFailingWriter, kFullDisk };
  for (Failure failure : {kFailingWriter, kFullDisk}) {
    SCOPED_TRACE(failure == kFailingWriter ? "failing writer" : "full disk");
    failWrites = failure == kFailingWriter;
    CLoadSave failing(MakeHost());
    failing.Configure(config);
    // Lends the large store to the failing manager. The swap at the end of the round hands it
    // back, so the next round and the last save of the test have the same data.
    failing.GameStore().Swap(manager->GameStore());
    // No lookup is needed, as the script passes false and the name is used as it stands.
    Lua::Save failingSave(failing, nullptr);
    ScopedLuaState other(Lua::State::CreateAndInit(false, "Scene_SC"));
    // The script's error, what it saw, and the last warning, a line each.
    auto runScript = [&] {
      const std::string error = RunLua(other.L, kScript);
      return error + "\n" + EvalLua(other.L, "tostring(saved) .. ' ' .. tostring(after)") + "\n" +
             (warnings.Warnings().empty() ? std::string() : warnings.Warnings().back());
    };
    std::string outcome;
    if (failure == kFailingWriter) {
      outcome = runScript();
    } else {
      int pipeEnds[2];
      ASSERT_EQ(pipe(pipeEnds), 0);
      // The size limit applies to a whole process and a lowered hard limit cannot normally be
      // raised again, so the save runs in a child and the test process keeps its own limits.
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both 4096 bytes. With the signal ignored, a write past that
        // point fails with an error instead of killing the child.
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string result = runScript();
        [[maybe_unused]] ssize_t n = write(pipeEnds[1], result.data(), result.size());
        // _exit skips destructors and exit handlers, so the child does not run the fixture's
        // cleanup on the folder it shares with the parent.
        _exit(0);
      }
      // The parent has to close its own copy of the write end. Otherwise the read loop would never
      // see the end of the pipe and would wait forever.
      close(pipeEnds[1]);
      char buffer[4096];
      ssize_t n;
      while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) outcome.append(buffer, static_cast<size_t>(n));
      close(pipeEnds[0]);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
    }
    // With no script error the outcome starts with a newline at position 0. Searching from 1 finds
    // the newline at position 11, after "false true", so the first 12 characters are compared. An
    // error text in front would make them differ.
    EXPECT_EQ(outcome.substr(0, outcome.find('\n', 1) + 1), "\nfalse true\n") << outcome;
    EXPECT_NE(outcome.find("Could not save game named 'Chapter 1': Could not save game: the file '" +
                           SavePath("Chapter 1") + "' could not be written"),
              std::string::npos)
        << outcome;
    EXPECT_FALSE(std::filesystem::exists(SavePath("Chapter 1")));
    EXPECT_EQ(FilesInFolder(), 0u) << "nothing is left behind";
    failing.GameStore().Swap(manager->GameStore());
  }
  failWrites = false;
  // The same large store is written once nothing stands in the way, which shows that the failures
  // came from the disk and not from the data.
  EXPECT_EQ(Eval("Save:Game('Chapter 1', false)"), "true");
}

TEST_F(SaveObjectsTest, FileFunctionsAnswerAndCheckTheirNames) {
  ASSERT_TRUE(manager->SaveGame("One", false));
  texts["ONE_KEY"] = "one";  // found without regard to case on disk
  // The order of these cases is part of the test: One is renamed to Two, so renaming One again
  // answers false, and the second delete of Two finds nothing.
  ExpectValues({{"Save:CheckSaveName('Good name')", "true"},
                {"Save:CheckSaveName('bad|name')", "false"},
                {"Save:CheckSaveName('SAVE_KEY')", "true"},
                {"Save:CheckSaveExists('One', false)", "true"},
                {"Save:CheckSaveExists('ONE_KEY')", "true"},
                {"Save:CheckSaveExists('Two', false)", "false"},
                {"Save:RenameGame('One', 'Two', false)", "true"},
                {"Save:CheckSaveExists('Two', false)", "true"},
                {"Save:CheckSaveExists('One', false)", "false"},
                {"Save:RenameGame('One', 'Three', false)", "false"},
                {"Save:DeleteGame('Two', false)", "true"},
                {"Save:DeleteGame('Two', false)", "false"},
                {"Save:CanSave()", "true"}});
  manager->SetSavingAllowed(false);
  EXPECT_EQ(Eval("Save:CanSave()"), "false");

  ASSERT_EQ(Run("Save:SetAutosaveName('Quick save', false)"), "");
  EXPECT_EQ(manager->Config().autoSaveName, "Quick save");
  ASSERT_EQ(Run("Save:SetAutosaveName('SAVE_KEY')"), "");
  EXPECT_EQ(manager->Config().autoSaveName, "Chapter 2");

  // Both arguments of RenameGame go through the lookup and the name check, so a bad key is tried
  // in each position. Every message begins with the verb of the function that was called.
  ExpectErrors({{"Save:SetAutosaveName('NOPE')", "Autosave game autotext reference 'NOPE' does not exist"},
                {"Save:SetAutosaveName('a?', false)", "Autosave game file name 'a?' is an invalid name"},
                {"Save:DeleteGame('NOPE')", "Delete game autotext reference 'NOPE' does not exist"},
                {"Save:DeleteGame('BAD_KEY')", "Delete game file name 'a:b' is an invalid name"},
                {"Save:RenameGame('NOPE', 'SAVE_KEY')", "Rename game autotext reference 'NOPE' does not exist"},
                {"Save:RenameGame('SAVE_KEY', 'NOPE')", "Rename game autotext reference 'NOPE' does not exist"},
                {"Save:RenameGame('ok', 'a*', false)", "Rename game file name 'a*' is an invalid name"},
                {"Save:CheckSaveExists('NOPE')", "CheckSaveExists game autotext reference 'NOPE' does not exist"},
                {"Save:CheckSaveExists('<x>', false)", "CheckSaveExists game file name '<x>' is an invalid name"},
                {"Save:CheckSaveName(5)", "string expected, got number"}});
  // The two refused calls above must not have touched the configured name.
  EXPECT_EQ(manager->Config().autoSaveName, "Chapter 2");
}

TEST_F(SaveObjectsTest, ScreenshotsKeepThePartInsideTheViewport) {
  // Only the first rectangle has an area inside the image. The others have their right edge left
  // of the left one, no width, or a left edge at 8, just past the last column, and they give an
  // empty name.
  ExpectValues({{"Save:Screenshot(Rect:New(2, 1, 5, 4))", "5000_SSPIC"},
                {"Save:Screenshot(Rect:New(5, 1, 2, 4))", ""},
                {"Save:Screenshot(Rect:New(2, 1, 2, 4))", ""},
                {"Save:Screenshot(Rect:New(8, 0, 20, 6))", ""}});
  // The empty rectangles never reached the encoder. The width is 5 - 2 = 3, so right is an
  // exclusive edge.
  ASSERT_EQ(encoded.size(), 1u);
  EXPECT_EQ(encoded[0].width, 3);

  // A different tick count gives the second picture a chunk name of its own.
  load_save_testing::g_ticks = 7001;
  // Clipping to the 8 by 6 image turns -10..100 into 0..8 and -10..3 into 0..3, hence a width of 8
  // and a height of 3.
  EXPECT_EQ(Eval("Save:Screenshot(Rect:New(-10, -10, 100, 3))"), "7001_SSPIC");
  ASSERT_EQ(encoded.size(), 2u);
  EXPECT_EQ(encoded[1].width, 8);
  EXPECT_EQ(encoded[1].height, 3);

  // A chunk that is no screenshot, added so that the list of names has something to leave out.
  manager->GameStore().SetChunk(std::make_unique<OutputBuffer>("x"), "NOT_A_PICTURE");
  ExpectValues({{"dump(Save:GetScreenshotNames())", "{[1]=\"5000_SSPIC\",[2]=\"7001_SSPIC\"}"}});
  ExpectErrors({{"Save:Screenshot({0, 0, 1, 1})", "QV.Rect expected"}});

  // Without a captured image even a good rectangle gives an empty name and no error.
  capture.reset();
  EXPECT_EQ(Eval("Save:Screenshot(Rect:New(0, 0, 1, 1))"), "");
}

}  // namespace
