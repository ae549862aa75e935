// A movie's pictures read from arbitrary bytes, by whichever of FFmpeg's
// demuxers and decoders takes them, from a local file only: opening either
// gives a movie inside the size bounds or says why not, and seeking forward,
// back and far lands on the frame asked for with its pixels, or says why not.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/video/movie_decoder.h"

namespace {

void Seek(platform::MovieDecoder& movie, int32_t frame) {
  if (!movie.SeekTo(frame)) {
    if (movie.LastError().empty()) fuzz::Finding("a failed seek gave no reason");
    return;
  }
  if (movie.CurrentFrame() != frame) fuzz::Finding("a seek landed on another frame");
  if (!movie.Pixels()) fuzz::Finding("a frame reached has no pixels");
  // One row of the frame's middle, copied out.
  const int32_t width = movie.Width();
  std::vector<uint8_t> row(size_t(width) * 4);
  if (!movie.CopyRect({0, movie.Height() / 2, width, movie.Height() / 2 + 1}, row.data(), width * 4))
    fuzz::Finding("a row inside the frame could not be copied");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const std::string path = fuzz::WriteScratchFile("movie.bik", fuzz::Bytes(data, size));
  std::string error;
  std::unique_ptr<platform::MovieDecoder> movie = platform::MovieDecoder::Open(path, error);
  if (!movie) {
    if (error.empty()) fuzz::Finding("a movie that did not open gave no reason");
  } else {
    if (movie->Width() < 1 || movie->Height() < 1 || movie->Width() > platform::kMaxMovieSide ||
        movie->Height() > platform::kMaxMovieSide)
      fuzz::Finding("a movie opened with a size out of bounds");
    if (movie->FrameCount() < 1 || movie->CurrentFrame() != 0 || !movie->Pixels())
      fuzz::Finding("an opened movie has no first frame");
    const int32_t last = movie->FrameCount() - 1;
    // On, to the end, back to the middle and to the start; then past the end.
    for (int32_t frame : {std::min(1, last), last, last / 2, 0}) Seek(*movie, frame);
    if (movie->SeekTo(movie->FrameCount())) fuzz::Finding("a seek past the end was taken");
  }
  return 0;
}
