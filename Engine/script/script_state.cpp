#include "script/script_state.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "archive/cif.h"
#include "base/errors.h"
#include "base/names.h"
#include "platform/os/files.h"
#include "platform/os/message_box.h"
#include "platform/os/paths.h"
#include "qvui/lua/lua_api.h"
#include "qvui/lua/lua_errors.h"
#include "script/sandbox.h"
#include "script/text_chunk.h"

namespace Lua::State {

namespace {

const char* const kAddFile = "Lua::State::AddFile";

Config g_config;
bool g_firstStateMade = false;

// The UI library reports through the engine.
void LibraryFatal(const char* module, const char* message) { FatalError(module, message); }
void LibraryWarning(const char* module, const char* message) { ReportWarning(module, message); }

// An error outside every protected call would otherwise abort silently.
int Panic(lua_State* L) { FatalError("Lua", "Unprotected script error: " + Lua::ErrorText(L)); }

// drive + folder + name + extension, a separator after a folder that lacks one.
std::string MakePath(const std::string& drive, const std::string& folder, const std::string& name,
                     const char* extension) {
  std::string path = drive + folder;
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') path += '/';
  return path + name + extension;
}

// The folders a loose script is looked for in, in order.
std::vector<std::string> LooseFolders(const std::string& treeName) {
  const std::string& base = g_config.archiveFolder;
  return {base + treeName, base, base + g_config.playerDataName};
}

// The loose script file for the name, looked for in the folders in order:
// true with its path, or false with the last path tried.
bool FindLooseFile(const std::string& treeName, const std::string& fileName, std::string& path) {
  for (const std::string& folder : LooseFolders(treeName)) {
    path = platform::ResolvePath(MakePath(g_config.drive, folder, fileName, ".lua"));
    if (platform::IsReadableFile(path)) return true;
  }
  return false;
}

// Where a script that was not found was looked for, for its message.
std::string WhereLookedFor(const std::string& treeName, const std::string& fileName) {
  std::string where = "looked for '" + fileName + ".lua' in";
  std::vector<std::string> folders;
  for (const std::string& folder : LooseFolders(treeName)) {
    const std::string path = g_config.drive + folder;
    if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(path);
  }
  for (size_t i = 0; i < folders.size(); ++i) where += (i ? ", '" : " '") + folders[i] + "'";
  if (g_config.archive) where += " and as '" + fileName + "' in the archive" + (treeName.empty() ? "" : " tree '" + treeName + "'");
  return where;
}

// Loads a loose script file as a chunk named "@path"; LUA_ERRFILE when it
// cannot be read.
int LoadLooseFile(lua_State* L, const std::string& path) {
  // Bounded as a script entry of an archive is, before anything is read.
  const int64_t size = platform::RegularFileLength(path);
  if (size > int64_t{Cif::kMaxScriptBytes}) {
    lua_pushstring(L, Format("%s holds %lld bytes, more than a script may hold (%u MB)", path.c_str(),
                             static_cast<long long>(size),
                             Cif::kMaxScriptBytes >> 20)
                          .c_str());
    return LUA_ERRFILE;
  }
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) {
    lua_pushfstring(L, "cannot read %s", path.c_str());  // the message names the file
    return LUA_ERRFILE;
  }
  return LoadTextFile(L, bytes, path);
}

}  // namespace

void SetConfig(Config config) { g_config = std::move(config); }

const Config& GetConfig() { return g_config; }

void ResetFirstStateForTesting() { g_firstStateMade = false; }

lua_State* CreateAndInit(bool runIncludes, const std::string& stateKey) {
  Lua::SetReporters(&LibraryFatal, &LibraryWarning);
  lua_State* L = luaL_newstate();
  if (!L) FatalError("Lua::State::CreateAndInit", "Not enough memory for a script state");
  lua_atpanic(L, &Panic);
  Sandbox::OpenLibraries(L);
  if (!g_firstStateMade) {
    Sandbox::SeedRandomAndSetLocale(L, g_config.locale);
    g_firstStateMade = true;
  }
  Sandbox::InstallOs(L);
  GlobalAPI::Init(L);
  InstanceAPI::Init(L, stateKey.c_str());
  if (runIncludes) {
    const std::vector<std::string> includes = g_config.includeFiles;
    for (const std::string& name : includes) RunFile("", L, name);
  }
  return L;
}

bool AddFile(lua_State* L, const std::string& treeName, const std::string& fileName, std::string* loadError) {
  if (g_config.fileAddedBefore && g_config.fileAddedBefore(L, MakeUpperCopy(fileName))) return true;

  if (!IsPlainPathName(treeName) || !IsPlainPathName(fileName)) {
    ReportWarning(kAddFile, Format("Refused the script '%s' in tree '%s': a script name cannot reach outside the "
                                   "game's folders",
                                   fileName.c_str(), treeName.c_str()));
    return false;
  }
  std::string lastPath;
  std::string archivePlace;  // "S0 in /game/Ciftree/CIFTREE.DAT" when read from an archive
  std::optional<int> status;
  if (FindLooseFile(treeName, fileName, lastPath)) status = LoadLooseFile(L, lastPath);
  if (!status) {
    std::optional<std::string> bytes;
    if (g_config.archive) bytes = g_config.archive->ExtractFile(treeName, fileName, nullptr, Cif::Content::kScript);
    if (!bytes) {
      // A script that is there but broken is named with what is wrong with it.
      const bool broken = g_config.archive && !g_config.archive->LastFileMissing();
      const std::string message =
          broken ? Format("Could not load script '%s': %s", fileName.c_str(), g_config.archive->LastError().c_str())
                 : Format("Could not find file '%s' as text, cif or in ciftree (%s)", fileName.c_str(),
                          WhereLookedFor(treeName, fileName).c_str());
      ReportWarning(kAddFile, message);
      if (loadError) *loadError = message;
      return false;
    }
    // An archive chunk is named by the file name; a syntax error also names
    // the archive it came from.
    status = LoadTextChunk(L, *bytes, fileName.c_str());
    archivePlace = g_config.archive->LastPlace();
  }
  if (*status == 0) return true;

  std::string message;
  if (*status == LUA_ERRFILE)
    message = Format("Could not load script '%s': %s", fileName.c_str(), Lua::ErrorText(L).c_str());
  else if (*status == LUA_ERRSYNTAX)
    message = "Syntax error: " + Lua::ErrorText(L) + (archivePlace.empty() ? "" : " - file " + archivePlace);
  else message = Format("Unknown error in file '%s'", lastPath.c_str());
  lua_pop(L, 1);
  ReportWarning(kAddFile, message);
  if (loadError) *loadError = message;
  return false;
}

bool FileExists(const std::string& treeName, const std::string& fileName) {
  if (!IsPlainPathName(treeName) || !IsPlainPathName(fileName)) return false;
  std::string path;
  if (FindLooseFile(treeName, fileName, path)) return true;
  return g_config.archive &&
         g_config.archive->ExtractFile(treeName, fileName, nullptr, Cif::Content::kScript).has_value();
}

bool RunFile(const std::string& treeName, lua_State* L, const std::string& fileName, std::string* loadError) {
  int height = lua_gettop(L);
  if (!AddFile(L, treeName, fileName, loadError)) return false;
  if (lua_gettop(L) > height && lua_pcall(L, 0, 0, 0) != 0)
    Lua::RaiseCallError(L, "Failed initial run-through of script: %s");
  return true;
}

lua_State* Create(const std::string& treeName, const std::string& fileName, std::string* loadError) {
  lua_State* L = CreateAndInit(false, fileName);
  if (RunFile(treeName, L, fileName, loadError)) return L;
  lua_close(L);
  return nullptr;
}

}  // namespace Lua::State

void FatalMissingFile(const std::string& name) { FatalError(name, "Engine requires the file to run"); }

void FatalUnloadableFile(const std::string& name, const std::string&) {
  // Why it did not load (not found, and where it was looked for; or the
  // syntax error with its file and line) was reported as a warning, which
  // reached stderr and the log before this.
  FatalMissingFile(name);
}
