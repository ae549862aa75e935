// Scene scripts drawn from the input (script_actions.h) run as the sample
// game's main scene (script_world.h): every scene object kind, global,
// field, method and hook, with re-entrant hooks and dropped coroutines. A
// script's mistake may end the game with a fatal error; a crash, a
// sanitizer report, a hang or a fatal error of the engine's own making is a
// finding.
//
// QV_SCRIPT_PRINT=1 prints the Lua of each input instead of running it: the
// text to keep in fuzz/scripts/ as a regression script.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "script_actions.h"
#include "script_world.h"

namespace {

bool PrintOnly() {
  static const bool printOnly = std::getenv("QV_SCRIPT_PRINT") != nullptr;
  return printOnly;
}

fuzz::ScriptWorld& World() {
  static fuzz::ScriptWorld* world = [] {
    // Scripts' log lines go to the standard output: not the fuzzer's.
    if (!std::freopen("/dev/null", "w", stdout)) std::perror("stdout");
    return new fuzz::ScriptWorld();  // kept for the whole run
  }();
  return *world;
}

}  // namespace

// The game boots before the first input, whose time libFuzzer measures
// against its timeout like any other's.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!PrintOnly()) World().Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::GeneratedScript script = fuzz::ScriptFromBytes(fuzz::Bytes(data, size));
  if (PrintOnly()) {
    // libFuzzer runs an input again straight after when it may have leaked
    // (the first one, which makes the dictionary): printed once.
    static std::string lastPrinted;
    if (script.lua != lastPrinted) std::fputs(script.lua.c_str(), stdout);
    std::fflush(stdout);
    lastPrinted = script.lua;
    return 0;
  }
  World().Run(script.lua, script.frames);
  return 0;
}
