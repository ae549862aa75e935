#pragma once
// Script states: made sandboxed (script/sandbox.h), given the script objects
// registered for them (lua_api.h), and fed script files found by name as
// loose files under the archive folder or in the resource archive.

#include <string>
#include <vector>

class Cif;
struct lua_State;

namespace Lua::State {

// What the script host reads from the application's settings. The
// application sets it at boot; nothing else is kept between calls.
struct Config {
  Cif* archive = nullptr;       // null: loose files only
  std::string drive;            // the hard-disk drive ("" here)
  std::string archiveFolder;    // "CifTreePath", ending in a separator
  std::string playerDataName;   // the starting player's data name
  std::string locale;           // given to the first state's os.setlocale
  std::vector<std::string> includeFiles;  // run into every scene state
  // Asked before a file is loaded into a state, with the upper-cased file
  // name; true skips the loading (a scene that added the file before).
  bool (*fileAddedBefore)(lua_State* L, const std::string& upperName) = nullptr;
};

void SetConfig(Config config);
const Config& GetConfig();

// A new sandboxed state that holds every global script object and those
// registered for `stateKey`; with runIncludes, every include file is run
// into it. The caller owns the state (lua_close). Also routes the UI
// library's fatal errors and warnings into the engine's reports, since every
// state the library sees was made here.
lua_State* CreateAndInit(bool runIncludes, const std::string& stateKey);

// Loads fileName as a chunk on the stack top. Looks for drive + folder +
// fileName + ".lua" (case-insensitively) in the folders archiveFolder +
// treeName, archiveFolder, archiveFolder + playerDataName, then asks the
// archive. False after a warning; when a file was found but could not be
// loaded (a syntax error, say), or not found, the warning's text is put in
// `loadError`.
bool AddFile(lua_State* L, const std::string& treeName, const std::string& fileName,
             std::string* loadError = nullptr);

// Whether AddFile would find the file, loose or in the archive; loads nothing.
bool FileExists(const std::string& treeName, const std::string& fileName);

// AddFile, then runs the chunk with no arguments. A script error is fatal.
bool RunFile(const std::string& treeName, lua_State* L, const std::string& fileName,
             std::string* loadError = nullptr);

// CreateAndInit(false, fileName) and RunFile; null (the state closed) when
// the file could not be loaded.
lua_State* Create(const std::string& treeName, const std::string& fileName, std::string* loadError = nullptr);

// Tests: the next state made is the process's first again.
void ResetFirstStateForTesting();

}  // namespace Lua::State

// A script the engine cannot run without is missing.
[[noreturn]] void FatalMissingFile(const std::string& name);

// A script the engine cannot run without could not be made. The reason the
// file did not load (not found, and where it was looked for; a syntax error
// with its file and line) has gone to stderr and the log as a warning.
[[noreturn]] void FatalUnloadableFile(const std::string& name, const std::string& loadError);
