/*
 * Writes real script files and small archives into a temporary folder, then loads them through
 * Lua::State and checks which one ran, what was reported and what was left on the Lua stack. The
 * fixture points the process-wide configuration at that folder and at its own archive object.
 * Warnings are collected in a log, so tests can check both their text and their number; fatal
 * errors are caught by the trap. A test that changes the configuration must hand it over again
 * with SetConfig before it makes the state that depends on it.
 */
#include "script/script_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "archive/cif.h"
#include "cif_writer.h"
#include "fatal_trap.h"
#include "lua_script.h"
#include "qvui/lua/lua_api.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "sparse_cif.h"

#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

class ScriptStateTest : public ::testing::Test {
 protected:
  // The archive folder ends in a separator because tree and player names are appended to it
  // directly. The drive stays empty, as the folder's path is already complete. config is a member
  // so that a test can change one field and set the whole again.
  void SetUp() override {
    config.archive = &cif;
    config.archiveFolder = (dir / "Archive").string() + "/";
    config.playerDataName = "Alice";
    Lua::State::SetConfig(config);
  }
  // Runs before the members are destroyed, so the global configuration does not keep a pointer to
  // this fixture's cif.
  void TearDown() override {
    Lua::State::SetConfig({});
  }

  // relative may name folders that do not exist yet; they are created. Binary mode keeps the bytes
  // as given, which precompiled chunks and exact line ends need.
  void Write(const std::string& relative, const std::string& text) {
    fs::path path = dir / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // Can be called after SetUp: the configuration already points at cif, and loading the tree fills
  // that same object.
  void WriteTree(const std::vector<cifpack::PackedFile>& files) {
    std::string error;
    ASSERT_TRUE(cifpack::WriteTree((dir / "CIFTREE.DAT").string(), files, error)) << error;
    ASSERT_TRUE(cif.LoadTree((dir / "CIFTREE.DAT").string(), true));
  }

  FatalTrap trap;
  WarningLog warnings;
  TempFolder temp{"qv_script"};
  // Initialized from temp, so it must be declared after it.
  const fs::path dir = temp.Path();
  Cif cif;
  Lua::State::Config config;
};

cifpack::PackedFile Packed(std::string name, std::string data) { return {std::move(name), {}, std::move(data)}; }

// Each name is present in one place fewer than the one before: "one" in all four, "Two" not in the
// tree folder, "three" only in the player folder and the archive, "four" only in the archive. The
// answer therefore shows the order of the search.
TEST_F(ScriptStateTest, FilesAreLookedForLooseFirstThenInTheArchive) {
  Write("Archive/Room/one.lua", "found = 'tree folder'");
  Write("Archive/ONE.lua", "found = 'archive folder'");
  Write("Archive/Alice/one.lua", "found = 'player folder'");
  Write("Archive/TWO.LUA", "found = 'archive folder'");
  Write("Archive/Alice/Two.lua", "found = 'player folder'");
  Write("Archive/Alice/THREE.lua", "found = 'player folder'");
  WriteTree({Packed("ONE", "found = 'archive'"), Packed("TWO", "found = 'archive'"),
             Packed("THREE", "found = 'archive'"), Packed("FOUR", "found = 'archive'")});

  ScopedLuaState state(Lua::State::CreateAndInit(false, "Lookup"));
  const struct {
    const char* file;
    const char* expected;
  } cases[] = {
      {"one", "tree folder"}, {"Two", "archive folder"}, {"three", "player folder"}, {"four", "archive"}};
  for (const auto& c : cases) {
    // The names differ in case from the files on disk: tree "ROOM" finds the folder Room, and
    // "Two" finds TWO.LUA in the archive folder before it gets to Alice/Two.lua.
    ASSERT_TRUE(Lua::State::RunFile("ROOM", state.L, c.file)) << c.file;
    EXPECT_EQ(EvalLua(state.L, "found"), c.expected) << c.file;
    // The call took the chunk off the stack and asked for no results, so nothing is left over.
    EXPECT_EQ(lua_gettop(state.L), 0);
  }
  EXPECT_TRUE(warnings.Warnings().empty()) << warnings.All();

  EXPECT_FALSE(Lua::State::AddFile(state.L, "ROOM", "five"));
  // When no file is found, AddFile pushes nothing, neither a chunk nor a message.
  EXPECT_EQ(lua_gettop(state.L), 0);
  EXPECT_NE(warnings.All().find("Could not find file 'five' as text, cif or in ciftree"), std::string::npos)
      << warnings.All();
  EXPECT_NE(warnings.All().find("Module: Lua::State::AddFile"), std::string::npos);
}

// A boot script whose entry claims 3.5 GB (a file with a hole, small on
// disk) is refused unread, and the warning names the script, the archive's
// file, the entry and the size instead of a syntax error in nothing.
TEST_F(ScriptStateTest, AScriptEntryClaimingGigabytesIsRefusedWithTheArchiveNamed) {
  const fs::path tree = dir / "CIFTREE.DAT";
  // 0xE0000000 is 3758096384 bytes, the number expected in the message and far above the 64 MB
  // limit.
  sparse_cif::WriteTree(tree, "BOOT_SC", 0xE0000000u);
  ASSERT_TRUE(cif.LoadTree(tree.string(), true));
  ScopedLuaState state(Lua::State::CreateAndInit(false, "Boot"));
  std::string loadError;
  EXPECT_FALSE(Lua::State::AddFile(state.L, "", "Boot_SC", &loadError));
  EXPECT_EQ(loadError, "Could not load script 'Boot_SC': The entry claims 3758096384 bytes, more than a script may "
                       "hold (64 MB) - file BOOT_SC in " + tree.string());
  // One failure gives one warning, holding the same text that went into loadError.
  ASSERT_EQ(warnings.Warnings().size(), 1u) << warnings.All();
  EXPECT_NE(warnings.All().find(loadError), std::string::npos) << warnings.All();
  // FileExists extracts the entry under the same script limit, so an entry that AddFile refuses
  // counts as not there.
  EXPECT_FALSE(Lua::State::FileExists("", "Boot_SC"));
}

// A loose script file is bounded as an archive's script entry is: a file
// with a hole that claims more is refused unread, named with its path.
TEST_F(ScriptStateTest, ALooseScriptLargerThanAScriptMayBeIsRefusedUnread) {
  Write("Archive/Huge.lua", "");
  const fs::path path = dir / "Archive/Huge.lua";
  // Extends the file without writing its contents. The limit is 64 * 1024 * 1024 = 67108864 bytes,
  // so this is the smallest size refused, 67108865.
  fs::resize_file(path, uintmax_t{Cif::kMaxScriptBytes} + 1);
  ScopedLuaState state(Lua::State::CreateAndInit(false, "Loose"));
  std::string loadError;
  EXPECT_FALSE(Lua::State::AddFile(state.L, "", "Huge", &loadError));
  EXPECT_NE(loadError.find("Could not load script 'Huge': " + path.string() + " holds 67108865 bytes, more than a "
                           "script may hold (64 MB)"),
            std::string::npos)
      << loadError;
  // The loader leaves its message on the stack in place of a chunk; AddFile must pop it after
  // copying the text.
  EXPECT_EQ(lua_gettop(state.L), 0);
  ASSERT_EQ(warnings.Warnings().size(), 1u) << warnings.All();
}

// The question a load asks before it tears the running game down: the same
// folders and archive as AddFile, nothing loaded, nothing reported.
TEST_F(ScriptStateTest, FileExistsAnswersWhatAddFileWouldFind) {
  Write("Archive/Room/one.lua", "");
  Write("Archive/TWO.LUA", "");
  Write("Archive/Alice/Three.lua", "");
  Write("outside_evil.lua", "");
  // Makes a folder named Room.lua, so that a name can match on disk and still not be a readable
  // file.
  Write("Archive/Room.lua/.keep", "");
  WriteTree({Packed("FOUR", "")});
  const struct {
    const char* tree;
    std::string file;
    bool exists;
  } cases[] = {
      {"ROOM", "one", true},       {"", "one", false},      {"", "two", true},
      {"", "three", true},         {"", "Four", true},      {"", "five", false},
      {"", "../outside_evil", false}, {"..", "outside_evil", false}, {"", std::string("two\0", 4), false},
      {"", "Room", false},  // a folder, not a file
  };
  // "one" lies only in the tree folder, so it is found with the tree "ROOM" and not without a
  // tree. The four-character name "two" plus a NUL must be refused, though as a C string it would
  // read as the existing "two".
  for (const auto& c : cases) EXPECT_EQ(Lua::State::FileExists(c.tree, c.file), c.exists) << c.tree << " " << c.file;
  // Names with ".." or a NUL are turned down silently here, while AddFile gives a warning for
  // them.
  EXPECT_TRUE(warnings.Warnings().empty()) << warnings.All();
}

// Real files outside the archive folder, reached by names that hold a
// separator, "..", a drive or a NUL: none of them runs.
TEST_F(ScriptStateTest, NamesThatReachOutsideTheGameAreRefused) {
  // The targets exist, so a refusal cannot be mistaken for a file not found. From Archive/Room,
  // "../../outside_evil" would lead exactly to this one.
  Write("outside_evil.lua", "escaped = 'one up'");
  Write("Archive/Room/sub.lua", "escaped = 'into a tree folder'");
  Write("Archive/Room/../inside.lua", "escaped = 'through a tree name'");
  // The path x/../../outside_evil resolves on disk only if the folder x exists.
  fs::create_directories(dir / "Archive" / "x");
  ScopedLuaState state(Lua::State::CreateAndInit(false, "Traversal"));
  const struct {
    const char* tree;
    std::string file;
  } cases[] = {
      {"", "../outside_evil"},      {"ROOM", "../../outside_evil"}, {"", "x/../../outside_evil"},
      {"", "..\\outside_evil"},     {"", "Room/sub"},               {"ROOM/..", "inside"},
      {"..", "outside_evil"},       {"", "C:outside_evil"},         {"", std::string("sub\0", 4)},
      {"", dir.string() + "/outside_evil"},
  };
  for (const auto& c : cases) {
    // Counted anew for each case, so that each refusal must add exactly one warning of its own.
    const size_t before = warnings.Warnings().size();
    EXPECT_FALSE(Lua::State::RunFile(c.tree, state.L, c.file)) << c.tree << " " << c.file;
    EXPECT_EQ(EvalLua(state.L, "escaped"), "nil") << c.tree << " " << c.file;
    ASSERT_EQ(warnings.Warnings().size(), before + 1) << warnings.All();
    EXPECT_NE(warnings.Warnings().back().find("cannot reach outside the game's folders"), std::string::npos)
        << warnings.Warnings().back();
  }
  // A name with dots that stays inside is still found.
  Write("Archive/v1.2.lua", "escaped = false");
  // The name check must not turn away every dot, since version-like names are legitimate.
  EXPECT_TRUE(Lua::State::RunFile("", state.L, "v1.2"));
}

TEST_F(ScriptStateTest, AddFileLeavesTheChunkUnrun) {
  Write("Archive/chunk.lua", "ran = true");
  ScopedLuaState state(Lua::State::CreateAndInit(false, "Chunk"));
  ASSERT_TRUE(Lua::State::AddFile(state.L, "", "chunk"));
  // On success the compiled chunk stays on the stack, and calling or popping it is up to the
  // caller.
  EXPECT_EQ(lua_gettop(state.L), 1);
  EXPECT_TRUE(lua_isfunction(state.L, -1));
  EXPECT_EQ(EvalLua(state.L, "ran"), "nil");
}

TEST_F(ScriptStateTest, SyntaxErrorsAreWarnings) {
  Write("Archive/bad.lua", "x = = 1");
  WriteTree({Packed("BADPACKED", "y = = 2")});
  ScopedLuaState state(Lua::State::CreateAndInit(false, "Syntax"));
  EXPECT_FALSE(Lua::State::RunFile("", state.L, "bad"));
  EXPECT_FALSE(Lua::State::AddFile(state.L, "", "BadPacked"));
  // Both failures, one through RunFile and one through AddFile, must leave the stack as they found
  // it.
  EXPECT_EQ(lua_gettop(state.L), 0);
  ASSERT_EQ(warnings.Warnings().size(), 2u) << warnings.All();
  EXPECT_NE(warnings.Warnings()[0].find("Syntax error: "), std::string::npos);
  // A loose file's chunk is named after its path, so Lua's own message already gives file and
  // line.
  EXPECT_NE(warnings.Warnings()[0].find("bad.lua:1:"), std::string::npos) << warnings.Warnings()[0];
  // An archive chunk is named by the file name, and the archive it came from follows.
  EXPECT_NE(warnings.Warnings()[1].find("Syntax error: [string \"BadPacked\"]:1:"), std::string::npos)
      << warnings.Warnings()[1];
  EXPECT_NE(warnings.Warnings()[1].find("near '=' - file BADPACKED in " + (dir / "CIFTREE.DAT").string()),
            std::string::npos)
      << warnings.Warnings()[1];
  // The archive suffix is added only for chunks read from an archive.
  EXPECT_EQ(warnings.Warnings()[0].find(" - file "), std::string::npos) << warnings.Warnings()[0];
}

// Script files are source text: a precompiled chunk is refused wherever it
// lies, also behind an executable's first line, which luaL_loadfile skips.
TEST_F(ScriptStateTest, PrecompiledScriptFilesAreRefused) {
  const std::string precompiled = PrecompiledChunk("escaped = true");
  Write("Archive/loose.lua", precompiled);
  // The signature is not at the start of this file, so looking at the first byte alone would miss
  // it.
  Write("Archive/behind.lua", "#!/usr/bin/lua\n" + precompiled);
  Write("Archive/shebang.lua", "#!/usr/bin/lua\nfound = 'text'\nerror('line ' .. 3)");
  WriteTree({Packed("PACKED", precompiled)});
  ScopedLuaState state(Lua::State::CreateAndInit(false, "Precompiled"));
  for (const char* name : {"loose", "behind", "Packed"}) {
    // A loose file that is found but refused ends the search; the archive is asked only when no
    // loose file was found.
    EXPECT_FALSE(Lua::State::RunFile("", state.L, name)) << name;
    EXPECT_EQ(lua_gettop(state.L), 0) << name;
  }
  EXPECT_EQ(EvalLua(state.L, "escaped"), "nil");
  // The warnings come in the order of the loop, which the indexes below rely on: 0 is "loose" and
  // 2 is "Packed".
  ASSERT_EQ(warnings.Warnings().size(), 3u) << warnings.All();
  for (const std::string& warning : warnings.Warnings())
    EXPECT_NE(warning.find("precompiled chunks are not accepted"), std::string::npos) << warning;
  EXPECT_NE(warnings.Warnings()[0].find("loose.lua: precompiled"), std::string::npos) << warnings.Warnings()[0];
  EXPECT_NE(warnings.Warnings()[2].find("[string \"Packed\"]: precompiled"), std::string::npos)
      << warnings.Warnings()[2];
  // A text file behind such a line still loads, its lines counted as written.
  ASSERT_TRUE(Lua::State::AddFile(state.L, "", "shebang"));
  // The failure is intended. The script's last line raises an error so that its message shows the
  // line number Lua counted.
  EXPECT_NE(lua_pcall(state.L, 0, 0, 0), 0);
  EXPECT_NE(std::string(lua_tostring(state.L, -1)).find("shebang.lua:3: line 3"), std::string::npos)
      << lua_tostring(state.L, -1);
  EXPECT_EQ(EvalLua(state.L, "found"), "text");
}

TEST_F(ScriptStateTest, ScriptErrorsOfTheFirstRunAreFatal) {
  Write("Archive/fails.lua", "error('no good')");
  Write("Archive/fails_oddly.lua", "error({})");
  ScopedLuaState state(Lua::State::CreateAndInit(false, "Fails"));
  // Loading succeeds here, and it is the run that fails, so the result is a fatal error and not
  // the warning a syntax error gives. The script is run twice to check the introduction and the
  // script's own text separately.
  EXPECT_FATAL(Lua::State::RunFile("", state.L, "fails"), "Lua call", "Failed initial run-through of script: ");
  EXPECT_FATAL(Lua::State::RunFile("", state.L, "fails"), "Lua call", "no good");
  EXPECT_FATAL(Lua::State::RunFile("", state.L, "fails_oddly"), "Lua call",
               "Failed initial run-through of script: (error object is not a string)");
}

// A scene that remembers every file name asked for, as scene contexts do.
std::set<std::string> g_added;
// The hook is a plain function pointer with no user data, so what it remembers has to live in
// globals.
lua_State* g_askedState = nullptr;
// insert reports true for a new name, so the negation means "added before". "COUNTER" gives false
// the first time, which lets the load go on, and true the second time, which skips it.
bool RememberFile(lua_State* L, const std::string& upperName) {
  g_askedState = L;
  return !g_added.insert(upperName).second;
}

TEST_F(ScriptStateTest, AFileAddedBeforeIsSkippedWhenTheSceneSaysSo) {
  // The set outlives a single test, and names left in it would make files look already loaded.
  g_added.clear();
  config.fileAddedBefore = &RememberFile;
  Lua::State::SetConfig(config);
  Write("Archive/counter.lua", "count = (count or 0) + 1");
  ScopedLuaState state(Lua::State::CreateAndInit(false, "Scene"));

  EXPECT_TRUE(Lua::State::RunFile("", state.L, "counter"));
  // Still true although nothing was loaded. RunFile compares the stack height before and after
  // AddFile, and calls a chunk only if one was added.
  EXPECT_TRUE(Lua::State::RunFile("", state.L, "COUNTER"));
  EXPECT_EQ(EvalLua(state.L, "count"), "1");
  EXPECT_EQ(g_askedState, state.L);

  // A file that failed is not tried again.
  EXPECT_FALSE(Lua::State::RunFile("", state.L, "missing"));
  // The hook records the name before the search begins, so even a failed file counts as added. The
  // second request succeeds without a second warning.
  EXPECT_TRUE(Lua::State::RunFile("", state.L, "Missing"));
  EXPECT_EQ(warnings.Warnings().size(), 1u) << warnings.All();
  EXPECT_EQ(g_added, (std::set<std::string>{"COUNTER", "MISSING"}));
}

// A minimal script object tied to one kind of state, used to show which states receive it.
class Probe : public Lua::InstanceAPI {
 public:
  explicit Probe(const char* stateKind) : InstanceAPI("Probe", stateKind, false) {}
  void PushMetatable(lua_State* L) override {
    if (Lua::NewMetatable(L, "QV.Probe")) Lua::SetFunctionField(L, &Lua::StrictIndex, "__index");
  }
};

TEST_F(ScriptStateTest, CreateRunsTheFileInAStateOfItsOwnKind) {
  Write("Archive/Riru.lua", "seen = type(Probe)");
  // Must exist before Create, which sets up the objects for the key "Riru" and then runs the
  // script that looks for them. Declared before the state, it also outlives it.
  Probe probe("Riru");
  ScopedLuaState state(Lua::State::Create("", "Riru"));
  ASSERT_NE(state.L, nullptr);
  EXPECT_EQ(EvalLua(state.L, "seen"), "userdata");

  // Create closes the state itself when the file cannot be loaded, so there is nothing for the
  // caller to release.
  EXPECT_EQ(Lua::State::Create("", "Absent"), nullptr);
  EXPECT_NE(warnings.All().find("Could not find file 'Absent'"), std::string::npos);
  EXPECT_FATAL(FatalMissingFile("Riru"), "Riru", "Engine requires the file to run");
}

TEST_F(ScriptStateTest, IncludeFilesRunInOrderIntoStatesThatAskForThem) {
  Write("Archive/inc1.lua", "order = (order or '') .. '1'");
  Write("Archive/inc2.lua", "order = (order or '') .. '2'");
  // The order differs from the alphabetical one, and the missing name stands in the middle to show
  // that the files after it still run.
  config.includeFiles = {"inc2", "missing", "inc1"};
  Lua::State::SetConfig(config);

  ScopedLuaState with(Lua::State::CreateAndInit(true, "Scene"));
  // inc2 appends '2' first, then inc1 appends '1'.
  EXPECT_EQ(EvalLua(with.L, "order"), "21");
  EXPECT_NE(warnings.All().find("Could not find file 'missing'"), std::string::npos);
  ScopedLuaState without(Lua::State::CreateAndInit(false, "Scene"));
  EXPECT_EQ(EvalLua(without.L, "order"), "nil");
}

TEST_F(ScriptStateTest, TheLibraryReportsThroughTheEngine) {
  // Making a state is what connects the library's reports to the engine, so it has to come before
  // the calls below.
  ScopedLuaState state(Lua::State::CreateAndInit(false, "Reports"));
  Lua::Warn("Library", "a warning");
  EXPECT_NE(warnings.All().find("Error: a warning<n>Module: Library"), std::string::npos) << warnings.All();
  EXPECT_FATAL(Lua::ReportFatal("Library", "a fatal error"), "Library", "a fatal error");

  // An error outside every protected call is reported, not a silent abort.
  lua_pushnil(state.L);
  // Indexing nil directly from C++, with no lua_pcall around it, sends the error to the panic
  // handler, which passes it on as a fatal error.
  EXPECT_FATAL(lua_getfield(state.L, -1, "field"), "Lua", "Unprotected script error: attempt to index a nil value");
}

}  // namespace
