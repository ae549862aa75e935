// The single-frame steps a panorama makes, forward and backward, at several
// places in a long movie: the time per step must stay flat however far into
// the movie the step is. Measured through BinkMovie::Seek (decode and copy
// into the movie's surface, as the Summary turns), and through the decoder
// alone with every reposition landing on the first frame, as some
// containers do.
//
//   build/bench/panorama_bench

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/settings.h"
#include "platform/gfx/sdl/sdl_device.h"
#include "platform/video/movie_decoder.h"
#include "platform/video/movie_writer.h"
#include "render/bink_movie.h"
#include "render/d3d9.h"

namespace {

constexpr int32_t kFrames = 3000, kWidth = 320, kHeight = 240;
// Steps from one start before going back to it (untimed).
constexpr int32_t kRun = 48;
constexpr int32_t kStarts[] = {60, 600, 1500, 2900};

// Each frame shifts a pattern, so that predicted frames carry real changes.
void DrawFrame(int32_t number, uint8_t* bgra) {
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      uint8_t* pixel = bgra + (size_t(y) * kWidth + size_t(x)) * 4;
      pixel[0] = uint8_t(x + number * 3);
      pixel[1] = uint8_t(y * 2 + number);
      pixel[2] = uint8_t((x ^ y) + number * 7);
      pixel[3] = 0xFF;
    }
}

struct Fixture {
  std::filesystem::path folder;
  Settings settings;
  D3D9 renderer;
  D3D9::SurfaceCache surfaces;
  std::unique_ptr<BinkMovie> movie;
  std::unique_ptr<platform::MovieDecoder> rewinding;

  bool Make(std::string& error) {
    folder = std::filesystem::temp_directory_path() / ("qv_panorama_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    platform::MovieFormat format;
    format.width = kWidth;
    format.height = kHeight;
    format.codec = platform::MovieCodec::Mpeg4;
    format.keyFrameInterval = 12;
    const std::filesystem::path written = folder / "long.avi";
    if (!platform::WriteMovie(written.string(), format, kFrames, &DrawFrame, error)) return false;
    std::filesystem::rename(written, folder / "LONG.BIK");

    bool made = false;
    renderer.Configure({.verticalSync = false});
    renderer.Init(
        [&](std::string* e) {
          auto device = platform::gfx::CreateHeadlessDevice({800, 600}, e);
          made = device != nullptr;
          return device;
        },
        true, surfaces);
    if (!made) return (error = "no device"), false;
    settings.hdVideoPath = folder.string() + "/";
    movie = BinkMovie::Open(renderer.Surfaces(), settings, "LONG", nullptr, nullptr);
    if (!movie) return (error = BinkMovie::GetLastError()), false;
    rewinding = platform::MovieDecoder::Open((folder / "LONG.BIK").string(), error);
    if (!rewinding) return false;
    rewinding->SetRewindOnEverySeekForTesting(true);
    return true;
  }

  ~Fixture() {
    movie.reset();
    rewinding.reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

Fixture* g_fixture = nullptr;

// One step per iteration from `start` in `direction`; every kRun steps the
// position goes back to `start` outside the timing.
template <class Seek>
void Steps(benchmark::State& state, int32_t start, int32_t direction, const Seek& seek) {
  if (!seek(start)) return state.SkipWithError("cannot seek to the start");
  int32_t frame = start;
  for (auto _ : state) {
    if (frame == start + direction * kRun) {
      state.PauseTiming();
      seek(start);
      frame = start;
      state.ResumeTiming();
    }
    frame += direction;
    if (!seek(frame)) return state.SkipWithError("a step failed");
  }
  state.counters["frame"] = start;
}

void ThroughTheMovie(benchmark::State& state, int32_t start, int32_t direction) {
  BinkMovie& movie = *g_fixture->movie;
  Steps(state, start, direction, [&](int32_t frame) { return movie.Seek(frame) && movie.GetCurrentFrame() == frame; });
}

void ThroughARewindingDecoder(benchmark::State& state, int32_t start, int32_t direction) {
  platform::MovieDecoder& decoder = *g_fixture->rewinding;
  Steps(state, start, direction, [&](int32_t frame) { return decoder.SeekTo(frame); });
}

void Register(const char* name, void (*function)(benchmark::State&, int32_t, int32_t)) {
  for (auto [direction, way] : {std::pair{+1, "forward"}, std::pair{-1, "backward"}})
    for (int32_t start : kStarts)
      benchmark::RegisterBenchmark((std::string(name) + "/" + way + "/" + std::to_string(start)).c_str(), function,
                                   start, direction)
          ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Fixture fixture;
  std::string error;
  if (!fixture.Make(error)) {
    std::fprintf(stderr, "panorama_bench: %s\n", error.c_str());
    return 1;
  }
  g_fixture = &fixture;
  Register("BinkMovieStep", &ThroughTheMovie);
  Register("RewindingDecoderStep", &ThroughARewindingDecoder);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
