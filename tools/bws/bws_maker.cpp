/*
 * Turns the bytes of a WAV or Ogg Vorbis file into a .bws file: a fixed-size header followed by
 * the samples or by the unchanged Ogg stream. MakeBws chooses the path by the first four bytes,
 * then parses the finished header back and drops the result if that header is unplayable. The WAV
 * path goes through PcmSound; the Ogg path decodes the stream once through MemoryFile, just to
 * count the PCM it yields. DescribeBws and CheckBwsFile go the other way, from a parsed header and
 * a file on disk to text, while EncodeOggVorbis makes Ogg streams from raw samples.
 */
#include "bws_maker.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "sound/sound_source.h"

namespace {

// Little-endian on every machine. The casts to uint8_t matter where char is signed: a byte 0xFF
// would otherwise widen to -1 and set the upper byte too. The caller makes sure that at + 1 lies
// inside b.
uint16_t Get16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
// The upper half is widened to uint32_t before the shift; as a plain uint16_t it would be promoted
// to int, where 0x8000 << 16 does not fit.
uint32_t Get32(std::string_view b, size_t at) { return Get16(b, at) | (uint32_t{Get16(b, at + 2)} << 16); }
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

std::string HeaderBytes(const BwsHeader& header) {
  auto bytes = SerializeBwsHeader(header);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// vorbisfile over bytes in memory.
struct MemoryFile {
  // A view, not a copy: the bytes must outlive the OggVorbis_File that reads them.
  std::string_view bytes;
  // Stays within 0 .. bytes.size(); the subtraction in MemRead relies on it.
  size_t at = 0;
};
// Follows fread: the result counts whole items, not bytes. With 10 bytes left and items of 4, it
// copies 8 bytes and returns 2.
size_t MemRead(void* ptr, size_t size, size_t count, void* source) {
  auto* f = static_cast<MemoryFile*>(source);
  if (size == 0) return 0;
  size_t n = std::min(count, (f->bytes.size() - f->at) / size);
  std::memcpy(ptr, f->bytes.data() + f->at, n * size);
  f->at += n * size;
  return n;
}
// Follows fseek. The position just past the last byte is allowed, since vorbisfile seeks to the
// end to learn the length; a target outside the bytes returns -1 and leaves the position alone.
int MemSeek(void* source, ogg_int64_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(source);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f->at)
                                                                  : static_cast<ogg_int64_t>(f->bytes.size());
  ogg_int64_t to = base + offset;
  if (to < 0 || to > static_cast<ogg_int64_t>(f->bytes.size())) return -1;
  f->at = static_cast<size_t>(to);
  return 0;
}
long MemTell(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->at); }

}  // namespace

bool ReadWav(std::string_view b, PcmSound& sound, std::string& error) {
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
    error = "not a RIFF WAVE file";
    return false;
  }
  // The two chunks may come in either order among others that are skipped, so the check for both
  // waits until the loop is over.
  bool haveFormat = false, haveData = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    std::string_view id = b.substr(at, 4);
    uint32_t size = Get32(b, at + 4);
    at += 8;
    // Compared with what is left rather than as at + size, so that a huge size cannot wrap the
    // sum; the loop condition keeps at within b.
    if (size > b.size() - at) {
      error = "chunk '" + std::string(id) + "' runs past the end of the file";
      return false;
    }
    if (id == "fmt ") {
      if (size < 16) {
        error = "short 'fmt ' chunk";
        return false;
      }
      uint16_t tag = Get16(b, at);
      sound.channels = Get16(b, at + 2);
      sound.samplesPerSecond = Get32(b, at + 4);
      sound.bitsPerSample = Get16(b, at + 14);
      if (tag != 1 || (sound.channels != 1 && sound.channels != 2) ||
          (sound.bitsPerSample != 8 && sound.bitsPerSample != 16) || sound.samplesPerSecond == 0) {
        error = "only uncompressed 8- or 16-bit PCM of 1 or 2 channels is taken";
        return false;
      }
      haveFormat = true;
    } else if (id == "data") {
      sound.data = std::string(b.substr(at, size));
      haveData = true;
    }
    // RIFF pads a chunk of odd length to an even one: a size of 5 moves on by 6. If the last chunk
    // has no pad byte, at lands one past the end and the loop stops.
    at += size + (size & 1);
  }
  if (!haveFormat || !haveData) {
    error = haveFormat ? "no 'data' chunk" : "no 'fmt ' chunk";
    return false;
  }
  // 2 channels of 16 bits give 4, 1 channel of 8 bits gives 1; the format check above rules out 0.
  // The next line drops a partial last frame: 10 bytes at a block align of 4 become 8.
  uint32_t blockAlign = sound.channels * sound.bitsPerSample / 8u;
  sound.data.resize(sound.data.size() / blockAlign * blockAlign);
  // The header keeps the length as an int32_t, so this is the largest value that stays positive.
  if (sound.data.size() > 0x7FFFFFFF) {
    error = "more sound than a .bws file holds";
    return false;
  }
  return true;
}

std::string WriteWav(const PcmSound& sound) {
  uint16_t blockAlign = static_cast<uint16_t>(sound.channels * sound.bitsPerSample / 8);
  std::string out = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the whole "fmt " chunk
  // and 8 for the head of "data" make 36.
  Put32(out, static_cast<uint32_t>(36 + sound.data.size()));
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, sound.channels);
  Put32(out, sound.samplesPerSecond);
  Put32(out, sound.samplesPerSecond * blockAlign);
  Put16(out, blockAlign);
  Put16(out, sound.bitsPerSample);
  out += "data";
  Put32(out, static_cast<uint32_t>(sound.data.size()));
  out += sound.data;
  return out;
}

std::string BwsFromPcm(const PcmSound& sound) {
  BwsHeader header = MakeBwsHeader(sound.channels, sound.samplesPerSecond, sound.bitsPerSample,
                                   static_cast<int32_t>(sound.data.size()), kBwsCodecPcm);
  return HeaderBytes(header) + sound.data;
}

bool BwsFromOgg(std::string_view ogg, std::string& bws, std::string& error) {
  MemoryFile file{ogg};
  OggVorbis_File vf;
  // No close callback: the bytes belong to the caller.
  ov_callbacks callbacks{&MemRead, &MemSeek, nullptr, &MemTell};
  if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) {
    error = "not an Ogg Vorbis stream";
    return false;
  }
  vorbis_info* info = ov_info(&vf, -1);
  int channels = info ? info->channels : 0;
  long rate = info ? info->rate : 0;
  // A chained file may change its channels or rate from one stream to the next, and the header can
  // state only one of each.
  bool ok = (channels == 1 || channels == 2) && rate > 0 && ov_streams(&vf) == 1;
  if (!ok) error = "only a single Ogg Vorbis stream of 1 or 2 channels is taken";
  uint64_t bytes = 0;
  char buffer[8192];
  while (ok) {
    int section = 0;
    // Asks for little-endian, 2-byte, signed samples, so the sum is the length as 16-bit PCM and
    // not the compressed size: 30000 stereo frames count as 120000 bytes.
    long got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
    if (got == 0) break;
    if (got < 0) {
      error = "the Ogg Vorbis stream is corrupt";
      ok = false;
    }
    bytes += got > 0 ? static_cast<uint64_t>(got) : 0;
    if (bytes > 0x7FFFFFFF) {
      error = "more sound than a .bws file holds";
      ok = false;
    }
  }
  // Reached on success and failure alike, which is why the loop records an error in ok instead of
  // returning.
  ov_clear(&vf);
  if (!ok) return false;
  BwsHeader header = MakeBwsHeader(static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), 16,
                                   static_cast<int32_t>(bytes), kBwsCodecOgg);
  bws = HeaderBytes(header) + std::string(ogg);
  return true;
}

bool MakeBws(std::string_view input, std::string& bws, std::string& error) {
  // An input shorter than 4 bytes is harmless here: substr gives what there is, and ReadWav then
  // reports the error.
  if (input.substr(0, 4) == "OggS") {
    if (!BwsFromOgg(input, bws, error)) return false;
  } else {
    PcmSound sound;
    if (!ReadWav(input, sound, error)) return false;
    bws = BwsFromPcm(sound);
  }
  // What the engine would refuse is not made.
  std::array<uint8_t, kBwsHeaderSize> header{};
  // Both paths put HeaderBytes first, so a full header is there to copy even when no sound follows
  // it.
  std::copy(bws.begin(), bws.begin() + kBwsHeaderSize, header.begin());
  // Also leaves error empty on success. A WAV of 999 Hz passes ReadWav and is turned down only
  // here.
  error = ParseBwsHeader(header).Unplayable();
  if (error.empty()) return true;
  bws.clear();
  return false;
}

std::string DescribeBws(const BwsHeader& h) {
  char text[512];
  std::snprintf(text, sizeof text, "codec %s, format tag %u, %u channel(s), %u Hz, %u bits, block align %u, %d bytes of PCM (%.3f s)",
                h.codec == kBwsCodecPcm ? "PCM" : h.codec == kBwsCodecOgg ? "Ogg Vorbis" : "unknown",
                h.formatTag, h.channels, h.samplesPerSecond, h.bitsPerSample, h.blockAlign, h.dataLength, h.Duration());
  std::string out = text;
  if (!h.HasSignature()) out += "; not a .bws header (magic, 2, 0)";
  if (!h.HasPlayableFormat()) out += "; the format cannot play";
  if (h.dataLength < 0) out += "; the length is negative";
  return out;
}

std::string CheckBwsFile(const std::string& path, const BwsHeader& header) {
  const std::string unplayable = header.Unplayable();
  if (!unplayable.empty()) return "cannot be played: " + unplayable;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return "cannot be played: it cannot be read";
  SourceOpenError error = SourceOpenError::None;
  // The file is handed over with the call and is not closed in this function.
  const std::unique_ptr<SoundSource> source = OpenSoundSource(file, header, &error);
  // The two specific causes come before the test for a null source, which would otherwise hide
  // them behind the general message.
  if (error == SourceOpenError::UnknownCodec)
    return "cannot be played: codec " + std::to_string(header.codec) + ": only 1 (PCM) or 2 (Ogg Vorbis)";
  if (error == SourceOpenError::FormatMismatch)
    return "cannot be played: its Ogg Vorbis stream has other channels or another rate than its header";
  if (!source) return "cannot be played: its Ogg Vorbis stream cannot be decoded";
  // A negative count passes both tests below and gives the empty result. With 44100 bytes wanted
  // and 22050 held, the last 22050 are reported missing.
  const int64_t held = source->HeldBytes();
  const uint32_t wanted = header.WholeFrameLength();
  if (held == 0) return "cannot be played: cut short: the header says " + std::to_string(wanted) +
                        " bytes of sound, the file holds none";
  if (held > 0 && held < wanted)
    return "is cut short: the header says " + std::to_string(wanted) + " bytes of sound, the file holds " +
           std::to_string(held) + "; the last " + std::to_string(wanted - held) + " are missing";
  return {};
}

// Appends to ogg without clearing it. Frames go in by blocks of up to 4096, and each block passes
// through analysis, bitrate management and the Ogg stream before its pages are written out.
bool EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, long rate, float quality, std::string& ogg) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);  // a fixed serial: the same input gives the same file
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  // Writes whatever page holds at the time of the call, so it must follow a successful flush or
  // pageout.
  auto put = [&] { ogg.append(reinterpret_cast<char*>(page.header), page.header_len).append(reinterpret_cast<char*>(page.body), page.body_len); };
  while (ogg_stream_flush(&os, &page)) put();
  size_t frames = samples.size() / channels;
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    size_t n = std::min<size_t>(4096, frames - done);
    if (n == 0) {
      // A count of 0 tells the encoder that the input has ended; it then releases its last blocks
      // and marks the final packet.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * channels + c] / 32768.0f;
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) {
          put();
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
    // No more input can come after the end mark, so what is still held back is flushed and the
    // loop ends even if no page carried the mark.
    if (n == 0 && !eos) {
      while (ogg_stream_flush(&os, &page)) put();
      eos = true;
    }
  }
  // The block refers to the dsp state and that to the info, so they are cleared in the reverse
  // order of their setup.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return true;
}
