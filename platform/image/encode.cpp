/*
 * Encodes pictures to PNG or JPEG through SDL_image, with a string in place of a file. Encode
 * checks the picture, wraps its pixels in a surface without copying them and opens a stream whose
 * callbacks write into the caller's string through a Sink; the two public functions supply only
 * the saving call. The output is emptied at the start and again on failure, so no partial file is
 * left in it.
 */
#include "platform/image/encode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

namespace platform::image {

namespace {

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// What the string stream writes into.
struct Sink {
  std::string* out;
  size_t position = 0;
};

Sint64 SDLCALL SinkSize(SDL_RWops* rw) {
  return static_cast<Sint64>(static_cast<Sink*>(rw->hidden.unknown.data1)->out->size());
}

Sint64 SDLCALL SinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  auto* sink = static_cast<Sink*>(rw->hidden.unknown.data1);
  const Sint64 base = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? static_cast<Sint64>(sink->position)
                                              : static_cast<Sint64>(sink->out->size());
  const Sint64 to = base + offset;
  // SDL_SetError returns -1, which reports the failed seek; the position stays where it was.
  if (to < 0) return SDL_SetError("Seek before the start of the stream");
  sink->position = static_cast<size_t>(to);
  return to;
}

size_t SDLCALL SinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t SDLCALL SinkWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  auto* sink = static_cast<Sink*>(rw->hidden.unknown.data1);
  if (size == 0 || count == 0) return 0;
  const size_t bytes = size * count;
  // The string grows only when the write passes its end, so a writer can seek back and patch
  // earlier bytes. With 10 bytes present and the position at 4, writing 8 makes the length 12 and
  // overwrites 6. A gap left by seeking past the end is filled with zeros.
  if (sink->out->size() < sink->position + bytes) sink->out->resize(sink->position + bytes);
  std::memcpy(sink->out->data() + sink->position, data, bytes);
  sink->position += bytes;
  return count;
}

// Frees the stream alone; the Sink and the string belong to the caller.
int SDLCALL SinkClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

// An SDL stream that writes into `sink`.
SDL_RWops* OpenSink(Sink& sink) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = SinkSize;
  rw->seek = SinkSeek;
  rw->read = SinkRead;
  rw->write = SinkWrite;
  rw->close = SinkClose;
  rw->hidden.unknown.data1 = &sink;
  return rw;
}

bool Valid(const Picture& picture) {
  return PictureSizeAllowed(picture.width, picture.height) &&
         picture.pixels.size() == static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
}

// `save` writes the surface into the stream; 0 is success.
template <class Save>
bool Encode(const Picture& picture, std::string& out, std::string* error, const char* what, Save save) {
  out.clear();
  if (!Valid(picture)) return Fail(error, std::string("Cannot encode an invalid picture as ") + what);
  // Saving only reads the pixels.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(picture.pixels.data()), picture.width, picture.height, 32, picture.width * 4,
      picture.hasAlpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888);
  // The stream keeps a pointer to this Sink, so it must stay alive until SDL_RWclose below.
  Sink sink{&out};
  SDL_RWops* stream = surface ? OpenSink(sink) : nullptr;
  const bool saved = stream && save(surface, stream) == 0;
  // The saving calls pass 0 for closing the stream, so it is closed here on success and on
  // failure.
  if (stream) SDL_RWclose(stream);
  if (surface) SDL_FreeSurface(surface);
  if (!saved) {
    out.clear();
    return Fail(error, std::string("Could not encode the picture as ") + what + ": " + SDL_GetError());
  }
  return true;
}

}  // namespace

bool EncodePng(const Picture& picture, std::string& out, std::string* error) {
  return Encode(picture, out, error, "PNG",
                [](SDL_Surface* surface, SDL_RWops* stream) { return IMG_SavePNG_RW(surface, stream, 0); });
}

bool EncodeJpeg(const Picture& picture, int quality, std::string& out, std::string* error) {
  // Values outside the range are moved to its nearest end: 0 becomes 1 and 500 becomes 100.
  const int q = std::clamp(quality, 1, 100);
  return Encode(picture, out, error, "JPEG",
                [q](SDL_Surface* surface, SDL_RWops* stream) { return IMG_SaveJPG_RW(surface, stream, 0, q); });
}

}  // namespace platform::image
