// The engine program: `game [saved game file]` (UsageLine in
// shell/command_line.h says what the file names).
//
// For tests only:
// QV_MAX_FRAMES=N: quit through the normal exit after N running frames, so
// that a headless run steps a known number of frames.
// QV_INPUT="1 click 540 300; ...": mouse input after given running frames
// (shell/injected_input.h).
// QV_SOUND_RECORDING=path: the sound goes to a raw 44100 Hz 16-bit stereo
// file at the wall clock's pace instead of to a device.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/engine_app.h"
#include "shell/injected_input.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const char* program = argc > 0 ? argv[0] : "game";
  std::string unknown;
  switch (ReadCommandLineRequest(arguments, unknown)) {
    case CommandLineRequest::Help: std::printf("%s\n", UsageLine(program).c_str()); return 0;
    case CommandLineRequest::UnknownOption:
      std::fprintf(stderr, "unknown option '%s'\n%s\n", unknown.c_str(), UsageLine(program).c_str());
      return 2;
    case CommandLineRequest::Run: break;
  }
  CEngineApp app;
  if (const char* frames = std::getenv("QV_MAX_FRAMES")) {
    long limit = std::strtol(frames, nullptr, 10);
    if (limit > 0) app.QuitAfterRunningFrames(static_cast<uint32_t>(std::min<long>(limit, UINT32_MAX)));
  }
  if (const char* path = std::getenv("QV_SOUND_RECORDING"); path && *path) app.RecordSoundTo(path);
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
  if (!app.InitInstance(ArgumentsAfterOptions(arguments))) return app.ExitInstance();
  return app.Run();
}
