// The engine program: `game [saved game file]`.
//
// QV_MAX_FRAMES=N (tests only): quit through the normal exit after N running
// frames, so that a headless run steps a known number of frames.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/engine_app.h"

int main(int argc, char** argv) {
  CEngineApp app;
  if (const char* frames = std::getenv("QV_MAX_FRAMES")) {
    long limit = std::strtol(frames, nullptr, 10);
    if (limit > 0) app.QuitAfterRunningFrames(static_cast<uint32_t>(std::min<long>(limit, UINT32_MAX)));
  }
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!app.InitInstance(arguments)) return app.ExitInstance();
  return app.Run();
}
