#pragma once
// The decoded PCM of an open ".bws" file, read from just after its header:
// the bytes as stored (PCM) or decoded from the Ogg Vorbis stream. Never more
// than the header's data length, cut to whole frames, comes out per pass.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "sound/bws_file.h"

class SoundSource {
 public:
  virtual ~SoundSource();
  // Up to `size` bytes; 0 at the end of the data; -1 when the data is
  // corrupt (ErrorNumber() tells how).
  virtual int64_t Read(uint8_t* out, uint32_t size) = 0;
  // Back to the start of the data.
  virtual bool Rewind() = 0;
  // The bytes of sound the file holds, at most what one pass gives: fewer
  // when the file is cut short. -1 when it cannot tell.
  virtual int64_t StoredBytes() const = 0;
  // StoredBytes(), or when that cannot tell, the bytes the file gives as far
  // as it shows without decoding them (the length an Ogg stream cut short
  // gives at its last whole page). -1 when it cannot tell.
  virtual int64_t HeldBytes() const { return StoredBytes(); }
  // What the log says after Read answered -1, naming the file at `path`.
  virtual std::string Corruption(const std::string& path) const = 0;
  int ErrorNumber() const { return error_; }
  // The bytes given since the start of the data (the last rewind).
  uint32_t BytesThisPass() const { return done_; }

 protected:
  int error_ = 0;
  uint32_t done_ = 0;
};

enum class SourceOpenError { None, UnknownCodec, CannotDecode, FormatMismatch };

// A source over `file`, positioned anywhere; it owns and closes the file.
// Null when the codec is unknown, the Ogg stream cannot be opened, or its
// channels or rate differ from the header's.
std::unique_ptr<SoundSource> OpenSoundSource(FILE* file, const BwsHeader& header, SourceOpenError* error);
