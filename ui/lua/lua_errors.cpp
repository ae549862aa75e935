/*
 * Carries errors between scripts and native code and finds the script line behind a call. Fatal
 * errors and warnings go to the installed reporters, or to stderr while the pointer is null; the
 * two pointers are shared by all states. RaiseCallError builds its message with ErrorText and ends
 * in ReportFatal. GetCallerInfo reports a failure through Warn, while CallerPlace stays silent.
 */
#include "qvui/lua/lua_errors.h"

#include <cstdio>
#include <cstdlib>

namespace Lua {

namespace {

FatalReporter g_fatal = nullptr;
WarningReporter g_warning = nullptr;

void PrintReport(const char* kind, const char* module, const char* message) {
  std::fprintf(stderr, "%s%s%s: %s\n", kind, module ? " in " : "", module ? module : "", message ? message : "");
  std::fflush(stderr);
}

}  // namespace

void SetReporters(FatalReporter fatal, WarningReporter warning) {
  g_fatal = fatal;
  g_warning = warning;
}

void ReportFatal(const char* module, const char* message) {
  if (g_fatal) g_fatal(module, message);
  else PrintReport("Fatal error", module, message);
  // Reached only when the reporter returns; one that throws leaves by its exception instead. _Exit
  // runs no static destructors or atexit handlers.
  std::_Exit(1);
}

void Warn(const char* module, const char* message) {
  if (g_warning) g_warning(module, message);
  else PrintReport("Warning", module, message);
}

void RaiseError(lua_State* L, const std::string& message) {
  luaL_where(L, 1);
  lua_pushlstring(L, message.data(), message.size());
  lua_concat(L, 2);
  lua_error(L);
  std::abort();  // lua_error does not return
}

std::string ErrorText(lua_State* L) {
  size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  if (!text) return "(error object is not a string)";
  return std::string(text, length);
}

void RaiseCallError(lua_State* L, const char* format) {
  std::string message = format;
  const std::string error = ErrorText(L);
  // Only the first "%s" is replaced, and the inserted text is not searched again; without one the
  // format is reported alone.
  size_t at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, error);
  ReportFatal("Lua call", message.c_str());
}

bool GetCallerInfo(lua_State* L, lua_Debug& record) {
  const char* failure = nullptr;
  if (!lua_getstack(L, 1, &record)) failure = "Could not get Lua stack";
  else if (!lua_getinfo(L, "Sl", &record)) failure = "Could not get Lua information";
  if (!failure) return true;
  Warn("Lua::GetCallerInfo", failure);
  record.currentline = 0;
  record.short_src[0] = '\0';
  return false;
}

std::string CallerPlace(lua_State* L) {
  lua_Debug record;
  // A native frame has current line -1, so the loop climbs on until a level has a positive line.
  for (int level = 1; lua_getstack(L, level, &record); ++level) {
    if (!lua_getinfo(L, "Sl", &record)) break;
    if (record.currentline > 0) return std::string(record.short_src) + ":" + std::to_string(record.currentline);
  }
  return {};
}

}  // namespace Lua
