/*
 * Passes reading and seeking on to a backend made by the loaded movie library, which Open alone
 * can obtain, so impl_ is non-null in every object. Negative positions and empty reads are dealt
 * with before they reach it.
 */
#include "platform/video/movie_sound.h"

#include "platform/video/movie_library.h"

namespace platform {

MovieSound::MovieSound(std::unique_ptr<MovieSoundBackend> backend) : impl_(std::move(backend)) {}
MovieSound::~MovieSound() = default;

std::unique_ptr<MovieSound> MovieSound::Open(const std::string& path, std::string& error) {
  error.clear();
  const MovieLibrary& library = MovieLibrary::Get();
  if (!library.openSound) {
    error = library.error;
    return nullptr;
  }
  std::unique_ptr<MovieSoundBackend> backend(library.openSound(path.c_str(), &error));
  // `error` goes back as the backend left it; empty means there is no sound track.
  if (!backend) return nullptr;
  return std::unique_ptr<MovieSound>(new MovieSound(std::move(backend)));
}

bool MovieSound::SeekTo(int64_t frame) { return impl_->SeekTo(frame < 0 ? 0 : frame); }

// For a count of 0 or less, `out` is not touched and may be null.
int64_t MovieSound::Read(int16_t* out, int64_t frames) { return frames <= 0 ? 0 : impl_->Read(out, frames); }

const std::string& MovieSound::LastError() const { return impl_->LastError(); }

size_t MovieSound::DecodedBytesHeld() const { return impl_->DecodedBytesHeld(); }

}  // namespace platform
