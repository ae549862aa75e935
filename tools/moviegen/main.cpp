// moviegen: writes the sample game's movies into a video folder. Each movie
// is written in a container FFmpeg reads and named "<NAME>.BIK", as the
// game's scripts ask for it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "panorama.h"
#include "platform/video/movie_writer.h"

namespace {

struct Panorama {
  const char* name;
  int32_t views;
};

// The gallery around the lamp room: the first scene's background.
constexpr Panorama kPanoramas[] = {{"GALLERY", 8}};
constexpr int32_t kWidth = 800, kHeight = 600;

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
  return 0;
}
