/*
 * Forwards the calls on an open movie to a backend object that the dynamically loaded movie
 * library creates. Open is the only way to get a decoder: it fetches the library, asks it for a
 * backend and wraps what comes back, so impl_ is non-null in every decoder and the forwarding
 * methods use it unchecked. CopyRect alone does work of its own, on top of the forwarded pixels
 * and size.
 */
#include "platform/video/movie_decoder.h"

#include <cstring>

#include "platform/video/movie_library.h"

namespace platform {

MovieDecoder::MovieDecoder(std::unique_ptr<MovieBackend> backend) : impl_(std::move(backend)) {}
MovieDecoder::~MovieDecoder() = default;

std::unique_ptr<MovieDecoder> MovieDecoder::Open(const std::string& path, std::string& error) {
  error.clear();
  const MovieLibrary& library = MovieLibrary::Get();
  // The outcome of the first load is kept, so after a failed one each later Open reports the same
  // reason.
  if (!library.open) {
    error = library.error;
    return nullptr;
  }
  std::unique_ptr<MovieBackend> backend(library.open(path.c_str(), &error));
  if (!backend) return nullptr;
  // The constructor is private, which rules out std::make_unique.
  return std::unique_ptr<MovieDecoder>(new MovieDecoder(std::move(backend)));
}

const std::string& MovieDecoder::Path() const { return impl_->Path(); }
int32_t MovieDecoder::Width() const { return impl_->Width(); }
int32_t MovieDecoder::Height() const { return impl_->Height(); }
int32_t MovieDecoder::FrameCount() const { return impl_->FrameCount(); }
FrameRate MovieDecoder::Rate() const { return impl_->Rate(); }
bool MovieDecoder::HasAlpha() const { return impl_->HasAlpha(); }
bool MovieDecoder::SeekTo(int32_t number) { return impl_->SeekTo(number); }
int32_t MovieDecoder::CurrentFrame() const { return impl_->CurrentFrame(); }
const uint8_t* MovieDecoder::Pixels() const { return impl_->Pixels(); }
const std::string& MovieDecoder::LastError() const { return impl_->LastError(); }
const std::string& MovieDecoder::Damage() const { return impl_->Damage(); }
int64_t MovieDecoder::DecodedFrameCount() const { return impl_->DecodedFrameCount(); }
int64_t MovieDecoder::PacketsReadCount() const { return impl_->PacketsReadCount(); }
void MovieDecoder::SetRewindOnEverySeekForTesting(bool rewind) { impl_->SetRewindOnEverySeekForTesting(rewind); }
void MovieDecoder::SetPacketStoreBytesForTesting(size_t bytes) { impl_->SetPacketStoreBytesForTesting(bytes); }

bool MovieDecoder::CopyRect(const IntRect& source, uint8_t* destination, int32_t destinationPitch) const {
  const uint8_t* pixels = Pixels();
  // All bounds are checked before any size arithmetic; a source 32 pixels wide needs a pitch of at
  // least 128 bytes.
  if (!pixels || !destination || source.left < 0 || source.top < 0 || source.right > Width() ||
      source.bottom > Height() || source.Width() <= 0 || source.Height() <= 0 ||
      destinationPitch < source.Width() * 4)
    return false;
  size_t rowBytes = size_t(source.Width()) * 4;
  // Rows are found in a tightly packed frame: with left 16, top 26 and a width of 128, copying
  // starts at byte (26 * 128 + 16) * 4 = 13376.
  for (int32_t y = 0; y < source.Height(); ++y)
    std::memcpy(destination + size_t(y) * size_t(destinationPitch),
                pixels + (size_t(source.top + y) * size_t(Width()) + size_t(source.left)) * 4, rowBytes);
  return true;
}

}  // namespace platform
