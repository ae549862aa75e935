// moviegen: writes the sample game's movies into a video folder. Each movie
// is written in a container FFmpeg reads and named "<NAME>.BIK", as the
// game's scripts ask for it.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "panorama.h"
#include "ship.h"
#include "shore.h"
#include "platform/video/movie_writer.h"

namespace {

struct Panorama {
  const char* name;
  int32_t views;
};

// The gallery around the lamp room: the first scene's background.
constexpr Panorama kPanoramas[] = {{"GALLERY", 8}};
constexpr int32_t kWidth = 800, kHeight = 480;  // the sample game's view

bool WritePanorama(const std::filesystem::path& folder, const Panorama& panorama, std::string& error) {
  platform::MovieFormat format;
  format.width = kWidth;
  format.height = kHeight;
  format.codec = platform::MovieCodec::Ffv1;  // lossless: each view's sky keeps its exact hue
  format.keyFrameInterval = 1;
  // The writer tells the container from the extension; the game looks for ".BIK".
  const std::filesystem::path scratch = folder / (std::string(panorama.name) + ".mkv");
  const std::filesystem::path target = folder / (std::string(panorama.name) + ".BIK");
  if (!platform::WriteMovie(
          scratch.string(), format, panorama.views,
          [&](int32_t view, uint8_t* bgra) { moviegen::DrawPanoramaView(view, panorama.views, kWidth, kHeight, bgra); },
          error))
    return false;
  std::error_code failed;
  std::filesystem::rename(scratch, target, failed);
  if (failed) error = "cannot rename " + scratch.string() + " to " + target.string() + ": " + failed.message();
  return !failed;
}

// Small movies of the workshop scene: the two layers of the waves sheet and
// the gulls' cut-scene. `draw` fills one BGRA frame of width x height;
// `sound`, when there is one, fills mono samples at kSoundRate.
struct SmallMovie {
  const char* name;
  int32_t frames;
  int32_t width, height;
  void (*draw)(int32_t frame, int32_t width, int32_t height, uint8_t* bgra);
  void (*sound)(int64_t first, int32_t count, int16_t* samples) = nullptr;
};

constexpr int32_t kSoundRate = 22050;

void Fill(uint8_t* bgra, int32_t width, int32_t x, int32_t y, uint32_t argb) {
  uint8_t* p = bgra + (size_t(y) * size_t(width) + size_t(x)) * 4;
  p[0] = uint8_t(argb), p[1] = uint8_t(argb >> 8), p[2] = uint8_t(argb >> 16), p[3] = uint8_t(argb >> 24);
}

// A swell that rolls one twelfth of its width each frame.
void DrawWave(int32_t frame, int32_t width, int32_t height, uint8_t* bgra) {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const double crest = height * (0.5 + 0.25 * std::sin((x + frame * width / 12.0) * 2 * 3.14159265 / width));
      Fill(bgra, width, x, y, y < crest ? 0xFF1C3A5Eu : 0xFF2F7FB8u);
    }
}

// A boat that bobs up and down on the sea, in the waves' own colours (the
// dark of their troughs above its keel, their light water below), so that
// the layer over the waves shows the boat, not a square of its own.
void DrawBoat(int32_t frame, int32_t width, int32_t height, uint8_t* bgra) {
  const int32_t bob = int32_t(4 * std::sin(frame * 2 * 3.14159265 / 12));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const int32_t keel = height / 2 + 10 + bob;
      const bool hull = y >= height / 2 + bob && y < keel && x >= 12 && x < width - 12;
      const bool sail = x >= width / 2 - 2 && x < width / 2 + 14 && y >= height / 2 - 22 + bob && y < height / 2 + bob &&
                        (x - width / 2) < (y - (height / 2 - 22 + bob));
      const uint32_t sea = y < keel ? 0xFF1C3A5Eu : 0xFF2F7FB8u;
      Fill(bgra, width, x, y, hull ? 0xFF6B3E1Fu : sail ? 0xFFF2E9D0u : sea);
    }
}

// Two gulls crossing an evening sky from left to right.
void DrawGulls(int32_t frame, int32_t width, int32_t height, uint8_t* bgra) {
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) Fill(bgra, width, x, y, 0xFFE08A4Bu - uint32_t(y / 4) * 0x010101u);
  for (int32_t gull = 0; gull < 2; ++gull) {
    const int32_t cx = frame * width / 30 + gull * 40 - 20, cy = 30 + gull * 30;
    for (int32_t d = -8; d <= 8; ++d) {
      const int32_t x = cx + d, y = cy - (d < 0 ? -d : d) / 2;
      if (x >= 0 && x < width && y >= 0 && y < height) Fill(bgra, width, x, y, 0xFFFFFFFFu);
    }
  }
}

// The gulls' cries, quiet: two falling calls, each a tone that slides from
// 1800 Hz to 1100 Hz over a quarter of a second and swells and fades.
void GullCries(int64_t first, int32_t count, int16_t* samples) {
  constexpr double kPi = 3.14159265358979;
  constexpr double kStarts[] = {0.3, 1.1};
  constexpr double kLength = 0.25, kFrom = 1800, kTo = 1100, kLevel = 0.12;
  for (int32_t i = 0; i < count; ++i) {
    const double t = double(first + i) / kSoundRate;
    double v = 0;
    for (double start : kStarts) {
      const double u = t - start;
      if (u < 0 || u >= kLength) continue;
      const double phase = 2 * kPi * (kFrom * u + (kTo - kFrom) * u * u / (2 * kLength));
      v += kLevel * std::sin(kPi * u / kLength) * std::sin(phase);
    }
    samples[i] = int16_t(std::lrint(v * 32767));
  }
}

constexpr SmallMovie kSmallMovies[] = {{"WAVE_A", 12, 96, 64, &DrawWave},
                                       {"WAVE_B", 12, 64, 64, &DrawBoat},
                                       {"GULLS", 30, 160, 120, &DrawGulls, &GullCries}};

// The shore at the foot of the tower: a panorama of its own, each view a
// frame, written as the small movies are.
void DrawShore(int32_t view, int32_t, int32_t, uint8_t* bgra) { moviegen::DrawShoreView(view, bgra); }
constexpr SmallMovie kShoreMovies[] = {
    {"SHORE", moviegen::kShoreViews, moviegen::kShoreWidth, moviegen::kShoreHeight, &DrawShore}};

bool WriteSmallMovie(const std::filesystem::path& folder, const SmallMovie& movie, std::string& error) {
  platform::MovieFormat format;
  format.width = movie.width;
  format.height = movie.height;
  format.codec = platform::MovieCodec::Ffv1;
  format.keyFrameInterval = 1;  // every frame is sought on its own
  if (movie.sound) {
    format.soundRate = kSoundRate;
    format.soundChannels = 1;
    format.sound = movie.sound;
  }
  const std::filesystem::path scratch = folder / (std::string(movie.name) + ".mkv");
  const std::filesystem::path target = folder / (std::string(movie.name) + ".BIK");
  if (!platform::WriteMovie(
          scratch.string(), format, movie.frames,
          [&](int32_t frame, uint8_t* bgra) { movie.draw(frame, movie.width, movie.height, bgra); }, error))
    return false;
  std::error_code failed;
  std::filesystem::rename(scratch, target, failed);
  if (failed) error = "cannot rename " + scratch.string() + " to " + target.string() + ": " + failed.message();
  return !failed;
}

// ---- The ending: the ship's cut-scene with its sound, and the dawn ----------

static_assert(moviegen::kShipSoundRate == kSoundRate);
constexpr SmallMovie kEndingMovies[] = {
    {"SHIP", moviegen::kShipFrames, moviegen::kEndingWidth, moviegen::kEndingHeight, &moviegen::DrawShip,
     &moviegen::ShipSound},
    {"DAWN", 1, moviegen::kEndingWidth, moviegen::kEndingHeight, &moviegen::DrawDawn}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: moviegen <video folder>   writes the sample game's movies as <NAME>.BIK\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  if (failed) {
    std::fprintf(stderr, "moviegen: cannot make %s: %s\n", folder.string().c_str(), failed.message().c_str());
    return 1;
  }
  for (const Panorama& panorama : kPanoramas) {
    std::string error;
    if (!WritePanorama(folder, panorama, error)) {
      std::fprintf(stderr, "moviegen: %s: %s\n", panorama.name, error.c_str());
      return 1;
    }
  }
  for (const auto& movies : {std::span<const SmallMovie>(kSmallMovies), std::span<const SmallMovie>(kShoreMovies),
                             std::span<const SmallMovie>(kEndingMovies)}) {
    for (const SmallMovie& movie : movies) {
      std::string error;
      if (!WriteSmallMovie(folder, movie, error)) {
        std::fprintf(stderr, "moviegen: %s: %s\n", movie.name, error.c_str());
        return 1;
      }
    }
  }
  return 0;
}
