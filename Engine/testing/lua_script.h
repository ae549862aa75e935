#pragma once
// Script states in tests, the warnings they caused, and checks of the error
// texts scripts get.

#include <lua.hpp>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "qvui/testing/lua_run.h"

// Closes the state at the end of the scope.
struct ScopedLuaState {
  explicit ScopedLuaState(lua_State* state) : L(state) {}
  ~ScopedLuaState() {
    if (L) lua_close(L);
  }
  ScopedLuaState(const ScopedLuaState&) = delete;
  ScopedLuaState& operator=(const ScopedLuaState&) = delete;
  lua_State* L;
};

// `code` compiled to a precompiled chunk, as a stock Lua would write it.
inline std::string PrecompiledChunk(const std::string& code) {
  lua_State* L = luaL_newstate();
  std::string bytes;
  if (luaL_loadbuffer(L, code.data(), code.size(), "=precompiled") == 0) {
    lua_dump(
        L,
        [](lua_State*, const void* data, size_t size, void* out) {
          static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
          return 0;
        },
        &bytes);
  }
  lua_close(L);
  return bytes;
}

using UI::testing::EvalLua;
using UI::testing::RunLua;

// `error` (a script's error text, empty when it ran) holds `fragment`; an
// empty `fragment` wants no error at all.
inline ::testing::AssertionResult ErrorMatches(const std::string& error, std::string_view fragment) {
  if (fragment.empty() ? error.empty() : error.find(fragment) != std::string::npos) {
    return ::testing::AssertionSuccess();
  }
  if (fragment.empty()) return ::testing::AssertionFailure() << "wanted no error, gave: " << error;
  return ::testing::AssertionFailure() << "wanted an error with \"" << fragment << "\", gave: " << error;
}

// While alive, every warning's report text is kept. Make it after a FatalTrap,
// which resets the reporting state.
class WarningLog {
 public:
  WarningLog() {
    Texts().clear();
    ErrorReporting::SetDebugOutput(true);
    ErrorReporting::SetWarningPresenter(&Add);
  }
  ~WarningLog() {
    ErrorReporting::SetWarningPresenter(nullptr);
    ErrorReporting::SetDebugOutput(false);
  }
  WarningLog(const WarningLog&) = delete;
  WarningLog& operator=(const WarningLog&) = delete;

  const std::vector<std::string>& Warnings() const { return Texts(); }
  std::string All() const {
    std::string all;
    for (const std::string& text : Texts()) all += text + "\n";
    return all;
  }

 private:
  static std::vector<std::string>& Texts() {
    static std::vector<std::string> texts;
    return texts;
  }
  static void Add(const std::string& text) { Texts().push_back(text); }
};
