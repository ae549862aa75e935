#include "scene/log_script.h"

#include <cstdio>
#include <string>

#include "base/errors.h"
#include "platform/os/codepage.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "scene/scripted_context.h"

namespace Lua {

namespace {

Log& Self(lua_State* L) { return *CheckApiObject<Log>(L, 1, Log::kMetatable); }

// With "DebugOutput" on, scripts' lines go to the standard output as well,
// one line each: control bytes in a script's text (a line break, an escape
// sequence a terminal would act on) are written out, as in the log, and the
// rest goes out in UTF-8 as on stderr (a code-page byte such as 0x9B is an
// escape to a terminal that takes bytes as Latin-1).
void Print(const std::string& line) {
  const std::string text = platform::Cp1252ToUtf8(platform::PrintableText(line));
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The source name of a script file without its folders.
std::string BaseSourceName(const char* source) {
  std::string name = source;
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

::Scene::ScriptedContext& SceneOf(lua_State* L, const char* what) {
  ::Scene::ScriptedContext* context = ::Scene::ScriptedContext::Find(L);
  if (!context) RaiseError(L, Format("Tried to add a %s from a non-scene Lua environment", what));
  return *context;
}

}  // namespace

Log::Log(LogHost host) : GlobalAPI("Log"), host_(std::move(host)) {}

void Log::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &StrictIndex},
                        {"Write", &Write},
                        {"WriteAll", &WriteAll},
                        {"Watch", &Watch},
                        {"Assert", &Assert},
                        {"AddManager", &AddManager},
                        {"ShowWarning", &ShowWarning}});
}

int Log::Write(lua_State* L) {
  CatchExcept(L, [&] {
    Self(L);
    const std::string text = CheckString(L, 2);
    if (ErrorReporting::DebugOutput()) Print(text);
    WriteDebugLog(text);
  });
  return 0;
}

int Log::WriteAll(lua_State* L) {
  CatchExcept(L, [&] {
    Log& self = Self(L);
    const std::string text = CheckString(L, 2);
    lua_Debug caller{};
    GetCallerInfo(L, caller);
    const uint32_t tick = self.host_.frameTick ? self.host_.frameTick() : 0;
    const std::string line = Format("%u %s.%d : %s", tick, caller.short_src, caller.currentline, text.c_str());
    if (ErrorReporting::DebugOutput()) Print(line);
    WriteDebugLog(line);
  });
  return 0;
}

int Log::Assert(lua_State* L) {
  CatchExcept(L, [&] {
    Self(L);
    const std::string text = CheckString(L, 3);
    if (lua_toboolean(L, 2)) return;
    lua_Debug caller{};
    GetCallerInfo(L, caller);
    const std::string line =
        Format("** %s.%d : %s", BaseSourceName(caller.short_src).c_str(), caller.currentline, text.c_str());
    WriteDebugLog(line);
    Print(line);
  });
  return 0;
}

int Log::ShowWarning(lua_State* L) {
  CatchExcept(L, [&] {
    Self(L);
    ReportWarning(CheckString(L, 2));
  });
  return 0;
}

int Log::Watch(lua_State* L) {
  CatchExcept(L, [&] {
    Log& self = Self(L);
    ::Scene::ScriptedContext& context = SceneOf(L, "debug watch");
    if (!lua_isfunction(L, 2)) luaL_argerror(L, 2, "Watch parameter must be a function");
    lua_settop(L, 2);
    context.AddWatch(L, self.host_.addWatch ? self.host_.addWatch() : 0);
  });
  return 0;
}

int Log::AddManager(lua_State* L) {
  CatchExcept(L, [&] {
    Self(L);
    ::Scene::ScriptedContext& context = SceneOf(L, "manager");
    const std::string name = CheckString(L, 2);
    if (!lua_isfunction(L, 3)) luaL_argerror(L, 3, "Manager parameter must be a function");
    lua_settop(L, 3);
    context.AddManager(L, name);
  });
  return 0;
}

}  // namespace Lua
