// The engine program: `game [saved game file]`.
//
// For tests only:
// QV_MAX_FRAMES=N: quit through the normal exit after N running frames, so
// that a headless run steps a known number of frames.
// QV_INPUT="1 click 540 300; ...": mouse input after given running frames
// (shell/injected_input.h).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "shell/engine_app.h"
#include "shell/injected_input.h"

int main(int argc, char** argv) {
  CEngineApp app;
  if (const char* frames = std::getenv("QV_MAX_FRAMES")) {
    long limit = std::strtol(frames, nullptr, 10);
    if (limit > 0) app.QuitAfterRunningFrames(static_cast<uint32_t>(std::min<long>(limit, UINT32_MAX)));
  }
  std::optional<InjectedInput> input;
  if (const char* text = std::getenv("QV_INPUT")) {
    std::string error;
    input = InjectedInput::Parse(text, error);
    if (!input) {
      std::fprintf(stderr, "QV_INPUT: %s\n", error.c_str());
      return 2;
    }
    app.ObserveRunningFrames([&app, &input](uint32_t frame) {
      input->AfterFrame(frame, [&app](platform::IntPoint point) { return app.viewport->ViewportToScreen(point); });
    });
  }
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!app.InitInstance(arguments)) return app.ExitInstance();
  return app.Run();
}
