/*
 * Turns an open sound file into a stream of PCM bytes, either copied straight from the file or
 * decoded by vorbisfile. The opening function picks the source by the header's codec and hands it
 * the file. Both sources count the bytes given since the last rewind and stop at the length they
 * were given, so a caller reads until 0 or -1 and rewinds for another pass.
 */
#include "sound/sound_source.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>

SoundSource::~SoundSource() = default;

namespace {

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

class PcmSource final : public SoundSource {
 public:
  // Measures the sound in the file: its size less the header, cut to whole frames and capped at
  // the header's length. With 4-byte frames, 4003 bytes after the header count as 4000. A file
  // shorter than the header counts as 0, and a failed seek or tell leaves -1. `blockAlign` must
  // not be 0, as it divides.
  PcmSource(FilePtr file, uint32_t length, uint32_t blockAlign) : file_(std::move(file)), length_(length) {
    if (fseeko(file_.get(), 0, SEEK_END) == 0) {
      const off_t size = ftello(file_.get());
      if (size >= 0) {
        const int64_t data = std::max<int64_t>(0, int64_t{size} - kBwsHeaderSize);
        stored_ = std::min<int64_t>(length_, data / blockAlign * blockAlign);
      }
    }
    // Measuring left the position at the end of the file; reading has to start after the header.
    Rewind();
  }

  int64_t Read(uint8_t* out, uint32_t size) override {
    // `done_` grows by no more than `want`, so this subtraction cannot wrap below 0.
    uint32_t want = std::min(size, length_ - done_);
    if (want == 0) return 0;
    size_t got = std::fread(out, 1, want, file_.get());
    // Nothing read without an error flag means that the file ended early, which is answered as a
    // plain end of data, not as corruption.
    if (got == 0 && std::ferror(file_.get())) {
      error_ = -1;
      return -1;
    }
    done_ += static_cast<uint32_t>(got);
    return static_cast<int64_t>(got);
  }

  bool Rewind() override {
    done_ = 0;
    // fseek leaves the stream's error flag set, and Read would then take a later end of file for a
    // failure.
    std::clearerr(file_.get());
    return std::fseek(file_.get(), kBwsHeaderSize, SEEK_SET) == 0;
  }

  int64_t StoredBytes() const override { return stored_; }

  std::string Corruption(const std::string& path) const override {
    return "Sound file " + path + " is corrupted.  Try re-creating the Bws file.";
  }

 private:
  FilePtr file_;
  uint32_t length_;
  int64_t stored_ = -1;
};

// vorbisfile sees the file as starting after the header.
size_t OggRead(void* ptr, size_t size, size_t count, void* source) {
  return std::fread(ptr, size, count, static_cast<FILE*>(source));
}
// Only offsets from the start need the shift; those from the current position or the end mean the
// same in both views. OggTell takes the header off again, so a seek to 0 is told as 0.
int OggSeek(void* source, ogg_int64_t offset, int whence) {
  if (whence == SEEK_SET) offset += kBwsHeaderSize;
  return fseeko(static_cast<FILE*>(source), static_cast<off_t>(offset), whence);
}
long OggTell(void* source) { return static_cast<long>(ftello(static_cast<FILE*>(source)) - kBwsHeaderSize); }

class OggSource final : public SoundSource {
 public:
  OggSource(FilePtr file, const BwsHeader& header)
      : file_(std::move(file)), length_(header.dataLength), blockAlign_(header.blockAlign) {
    // vorbisfile is asked for the sample layout of stored PCM: unsigned bytes at 8 bits, signed
    // 16-bit words otherwise.
    word_ = header.bitsPerSample == 8 ? 1 : 2;
    signed_ = header.bitsPerSample == 8 ? 0 : 1;
  }
  ~OggSource() override {
    // This runs before `file_` is destroyed, so the decoder is cleared while its file is still
    // open.
    if (open_) ov_clear(&vf_);
  }

  SourceOpenError Open(const BwsHeader& header) {
    if (!OpenDecoder(true)) return SourceOpenError::CannotDecode;
    // A stream cut short ends in a part page, from which vorbisfile's search
    // for the last page finds no length and it decodes nothing: such a stream
    // is read through from its start instead, as far as it goes.
    const ogg_int64_t frames = ov_pcm_total(&vf_, -1);
    // Kept before a possible reopening, because a decoder opened without seeking cannot tell a
    // total.
    pagedFrames_ = frames;
    // With 2-byte frames and a length of 88200, a total of 20000 frames makes 40000 bytes, so the
    // stream counts as cut short and is reopened to read straight through.
    if (frames >= 0 && frames * blockAlign_ < length_ / blockAlign_ * blockAlign_ && !OpenDecoder(false))
      return SourceOpenError::CannotDecode;
    vorbis_info* info = ov_info(&vf_, -1);
    if (!info || info->channels != header.channels || info->rate != static_cast<long>(header.samplesPerSecond))
      return SourceOpenError::FormatMismatch;
    return SourceOpenError::None;
  }

  int64_t Read(uint8_t* out, uint32_t size) override {
    uint32_t want = std::min(size, length_ - done_);
    if (want == 0) return 0;
    int section = 0;
    // The cap of 1 << 20 keeps the size within an int. A call may give fewer bytes than asked for,
    // so callers have to loop.
    long got = ov_read(&vf_, reinterpret_cast<char*>(out), static_cast<int>(std::min<uint32_t>(want, 1 << 20)), 0,
                       word_, signed_, &section);
    if (got < 0 || section != 0) {
      // A decode error, or a second logical stream chained on.
      error_ = got < 0 ? static_cast<int>(got) : section;
      return -1;
    }
    done_ += static_cast<uint32_t>(got);
    return got;
  }

  bool Rewind() override {
    done_ = 0;
    // Without seeking, the only way back is to open the decoder afresh at the start of the stream.
    if (!seekable_) return OpenDecoder(false);
    return ov_pcm_seek_page(&vf_, 0) == 0;
  }

  int64_t StoredBytes() const override {
    if (!seekable_) return -1;
    // The stream's length as its last page gives it.
    const ogg_int64_t frames = ov_pcm_total(const_cast<OggVorbis_File*>(&vf_), -1);
    if (frames < 0) return -1;
    return std::min<int64_t>(length_ / blockAlign_ * blockAlign_, int64_t{frames} * blockAlign_);
  }

  int64_t HeldBytes() const override {
    if (seekable_) return StoredBytes();
    if (pagedFrames_ < 0) return -1;
    return std::min<int64_t>(length_ / blockAlign_ * blockAlign_, int64_t{pagedFrames_} * blockAlign_);
  }

  std::string Corruption(const std::string& path) const override {
    return "Sound file " + path + " is corrupted: error # " + std::to_string(error_) +
           ".  Try re-creating the Bws file.";
  }

 private:
  // Opens the decoder at the stream's start; not `seekable`, it reads on
  // from there only.
  bool OpenDecoder(bool seekable) {
    if (open_) ov_clear(&vf_);
    // Cleared before anything can fail, so a failed open does not lead the destructor to clear the
    // decoder again.
    open_ = false;
    seekable_ = seekable;
    if (fseeko(file_.get(), kBwsHeaderSize, SEEK_SET) != 0) return false;
    // Without a seek callback vorbisfile treats the stream as unseekable. The close callback is
    // null in both modes because `file_` owns the file, which must survive a reopening.
    ov_callbacks callbacks{&OggRead, seekable ? &OggSeek : nullptr, nullptr, seekable ? &OggTell : nullptr};
    if (ov_open_callbacks(file_.get(), &vf_, nullptr, 0, callbacks) != 0) return false;
    open_ = true;
    return true;
  }

  FilePtr file_;
  OggVorbis_File vf_{};
  bool open_ = false;
  bool seekable_ = true;
  ogg_int64_t pagedFrames_ = -1;  // the length the stream's last whole page gives
  uint32_t length_;
  uint32_t blockAlign_;
  int word_ = 2;
  int signed_ = 1;
};

}  // namespace

std::unique_ptr<SoundSource> OpenSoundSource(FILE* file, const BwsHeader& header, SourceOpenError* error) {
  // Ownership is taken first, so the file is closed on the failing returns too.
  FilePtr owned(file);
  SourceOpenError ignored;
  if (!error) error = &ignored;
  *error = SourceOpenError::None;
  // A part frame at the end is never played: a loop would start off the frames.
  const uint32_t length = header.WholeFrameLength();
  if (header.codec == kBwsCodecPcm) return std::make_unique<PcmSource>(std::move(owned), length, header.blockAlign);
  if (header.codec != kBwsCodecOgg) {
    *error = SourceOpenError::UnknownCodec;
    return nullptr;
  }
  auto source = std::make_unique<OggSource>(std::move(owned), header);
  *error = source->Open(header);
  if (*error != SourceOpenError::None) return nullptr;
  return source;
}
