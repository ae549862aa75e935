/*
 * Checks that WriteMovie turns down four kinds of request, returning false with an error text that
 * holds both the reason and the path.
 */
#include "platform/video/movie_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;
using platform::MovieCodec;
using platform::MovieFormat;

namespace {

TEST(MovieWriter, RefusesWhatItCannotWrite) {
  fs::path dir = fs::temp_directory_path() / ("qv_movie_writer_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* what;
    std::string path;
    MovieFormat format;
    const char* message;
  };
  // Fields left out keep MovieFormat's defaults, so the last three cases ask for lossless Ffv1 at
  // 15 frames per second and differ from a good request in just their container, folder or width.
  const Case cases[] = {
      {"alpha in a codec without it", (dir / "a.avi").string(), {16, 16, {15, 1}, MovieCodec::Mpeg4, true}, "no alpha"},
      {"unknown container", (dir / "a.qqqzz").string(), {16, 16}, "unknown container"},
      {"missing folder", (dir / "none" / "a.mkv").string(), {16, 16}, "cannot create the file"},
      {"no size", (dir / "b.mkv").string(), {0, 16}, "bad size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(platform::WriteMovie(c.path, c.format, 2, [](int32_t, uint8_t*) {}, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
  }
  fs::remove_all(dir);
}

}  // namespace
