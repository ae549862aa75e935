#pragma once
// Movies for tests: written with platform::WriteMovie (lossless PNG frames)
// into the video folders of a settings record and named "<NAME>.BIK", the
// renderer on the recording device, and an engine clock the test moves.
//
// Each pixel codes its frame and place: 0xAARRGGBB with R the frame number,
// G the low 8 bits of x, B bit 7 the next bit of x and bits 0-6 y, and A 255
// (kMovieAlpha in movies with alpha).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "base/engine_clock.h"
#include "base/settings.h"
#include "platform/os/clock.h"
#include "platform/video/movie_writer.h"
#include "render/bink_movie.h"
#include "render/surface.h"
#include "render_fixture.h"

namespace movie_testing {

constexpr uint32_t kMovieAlpha = 0x60;

struct MovieSpec {
  int32_t frames = 10;
  int32_t width = 32, height = 16;
  platform::FrameRate rate{10, 1};
  bool alpha = false;
  bool onCd = false;  // in the CD video folder instead of the hard-disk one
  bool sound = false;  // a mono 44100 Hz sound track of ToneAt, as long as the movie
};

// The test movies' sound: a 440 Hz tone at half of full scale.
inline double ToneAt(int64_t sample) {
  return 0.5 * std::sin(2 * 3.14159265358979323846 * 440.0 * double(sample) / 44100.0);
}

inline uint32_t PixelOf(int32_t frame, int32_t x, int32_t y, bool alpha) {
  return (alpha ? kMovieAlpha << 24 : 0xFF000000u) | uint32_t(frame & 0xFF) << 16 | uint32_t(x & 0xFF) << 8 |
         uint32_t((x >> 8) & 1) << 7 | uint32_t(y & 0x7F);
}

// Writes the movie `fileName` (".BIK" added) into the video folder of
// `settings` that `spec` names, through `scratch` (a file name the writer can
// tell the container from), and answers its path.
inline std::string WriteNumberedMovie(const Settings& settings, const std::string& fileName, const MovieSpec& spec,
                                      const std::filesystem::path& scratch) {
  platform::MovieFormat format;
  format.width = spec.width;
  format.height = spec.height;
  format.rate = spec.rate;
  format.codec = platform::MovieCodec::Png;
  format.alpha = spec.alpha;
  if (spec.sound) {
    format.soundRate = 44100;
    format.soundChannels = 1;
    format.sound = [](int64_t first, int32_t count, int16_t* samples) {
      for (int32_t i = 0; i < count; ++i) samples[i] = int16_t(std::lrint(ToneAt(first + i) * 32767));
    };
  }
  std::string error;
  EXPECT_TRUE(platform::WriteMovie(
      scratch.string(), format, spec.frames,
      [&](int32_t n, uint8_t* bgra) {
        auto* pixels = reinterpret_cast<uint32_t*>(bgra);
        for (int32_t y = 0; y < spec.height; ++y)
          for (int32_t x = 0; x < spec.width; ++x) pixels[y * spec.width + x] = PixelOf(n, x, y, spec.alpha);
      },
      error))
      << error;
  const std::string path = (spec.onCd ? settings.cdVideoPath : settings.hdVideoPath) + fileName + ".BIK";
  std::filesystem::rename(scratch, path);
  return path;
}

// The surface's pixel at (x, y) of the movie frame, from whichever texture holds it.
inline uint32_t SurfacePixel(const Surface& surface, int32_t x, int32_t y) {
  if (const platform::gfx::Texture* texture = surface.GetTexture())
    return texture->Pixels()[size_t(y) * size_t(texture->Width()) + size_t(x)];
  for (const Surface::Tile& tile : surface.Tiles())
    if (x >= tile.rect.left && x < tile.rect.right && y >= tile.rect.top && y < tile.rect.bottom)
      return tile.texture->Pixels()[size_t(y - tile.rect.top) * size_t(tile.rect.Width()) +
                                    size_t(x - tile.rect.left)];
  ADD_FAILURE() << "no texture holds " << x << ", " << y;
  return 0;
}

// The frame the movie's surface shows, read from its top-left pixel (-1 when
// that pixel is not a movie pixel).
inline int32_t ShownFrame(const BinkMovie& movie) {
  const uint32_t pixel = SurfacePixel(*movie.GetSurface(), 0, 0);
  return (pixel & 0xFFFF) == 0 && (pixel >> 24) != 0 ? int32_t(pixel >> 16 & 0xFF) : -1;
}

}  // namespace movie_testing

class MovieFixture : public RenderFixture {
 protected:
  using MovieSpec = movie_testing::MovieSpec;
  static constexpr uint32_t kMovieAlpha = movie_testing::kMovieAlpha;

  MovieFixture() {
    platform::SetMonotonicSourceForTesting(&Now);
    now = 5000;
    StartEngineTimer();
    settings.hdVideoPath = (temp / "HD" / "Video").string() + "/";
    settings.cdVideoPath = (temp / "CD" / "Video").string() + "/";
    std::filesystem::create_directories(settings.hdVideoPath);
    std::filesystem::create_directories(settings.cdVideoPath);
  }
  ~MovieFixture() override { platform::SetMonotonicSourceForTesting(nullptr); }

  std::string MakeMovie(const std::string& fileName) { return MakeMovie(fileName, MovieSpec{}); }
  std::string MakeMovie(const std::string& fileName, const MovieSpec& spec) {
    return movie_testing::WriteNumberedMovie(settings, fileName, spec, temp / "written.mov");
  }

  static uint32_t PixelOf(int32_t frame, int32_t x, int32_t y, bool alpha) {
    return movie_testing::PixelOf(frame, x, y, alpha);
  }
  static uint32_t SurfacePixel(const Surface& surface, int32_t x, int32_t y) {
    return movie_testing::SurfacePixel(surface, x, y);
  }
  static int32_t ShownFrame(const BinkMovie& movie) { return movie_testing::ShownFrame(movie); }

  // Moves the engine clock on.
  static void Advance(uint32_t milliseconds) { now += milliseconds; }

  static uint32_t Now() { return now; }
  static inline uint32_t now = 0;

  Settings settings;
};
