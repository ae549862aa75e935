// A movie's sound track read from arbitrary bytes: opening either gives a
// track or says why not (nothing for a movie without sound), and reading,
// from the start and after seeks, hands out no more than asked and ends.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/video/movie_sound.h"

namespace {

// Reads at most `limit` frames in blocks; a block larger than asked is a finding.
void ReadSome(platform::MovieSound& sound, int64_t limit) {
  constexpr int64_t kBlock = 4096;
  std::vector<int16_t> out(kBlock * 2);
  for (int64_t total = 0; total < limit;) {
    const int64_t got = sound.Read(out.data(), kBlock);
    if (got > kBlock) fuzz::Finding("a read handed out more frames than asked");
    if (got < 0 && sound.LastError().empty()) fuzz::Finding("a failed read gave no reason");
    if (got <= 0) return;
    total += got;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("qv_fuzz_movie_sound_" + std::to_string(::getpid()) + ".bik")).string();
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  } else {
    return 0;
  }
  std::string error;
  std::unique_ptr<platform::MovieSound> sound = platform::MovieSound::Open(path, error);
  if (sound) {
    // Ten seconds from the start, then a little after seeks near and far.
    ReadSome(*sound, 441000);
    for (int64_t at : {int64_t{0}, int64_t{22050}, int64_t{1} << 40}) {
      if (sound->SeekTo(at)) ReadSome(*sound, 44100);
      else if (sound->LastError().empty()) fuzz::Finding("a failed seek gave no reason");
    }
  }
  std::remove(path.c_str());
  return 0;
}
