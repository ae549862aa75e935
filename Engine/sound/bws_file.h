#pragma once
// ".bws" sound files: a 32-byte little-endian header, then the sound's data,
// either PCM as it plays or an Ogg Vorbis stream that decodes to it.
//
//   0  4  "BWS" and a NUL          24  4  decoded PCM length in bytes (signed)
//   4  2  2                        28  2  codec: 1 PCM, 2 Ogg Vorbis
//   6  2  0                        30  2  unused
//   8 16  PCM wave format: tag, channels, samples per second, average bytes
//         per second, block align, bits per sample

#include <array>
#include <cstdint>
#include <string>

constexpr uint32_t kBwsHeaderSize = 32;
constexpr uint16_t kBwsCodecPcm = 1;
constexpr uint16_t kBwsCodecOgg = 2;
constexpr uint16_t kWaveFormatPcm = 1;

struct BwsHeader {
  std::array<char, 4> magic{'B', 'W', 'S', '\0'};
  uint16_t version = 2;
  uint16_t reserved = 0;
  uint16_t formatTag = kWaveFormatPcm;
  uint16_t channels = 0;
  uint32_t samplesPerSecond = 0;
  uint32_t avgBytesPerSecond = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  int32_t dataLength = 0;
  uint16_t codec = kBwsCodecPcm;
  uint16_t unused = 0;

  // The magic, 2 and 0.
  bool HasSignature() const;
  // PCM tag, 1 or 2 channels, 8 or 16 bits, a rate the mixer plays
  // (platform::audio::kMinSampleRate..kMaxSampleRate), and the block align
  // of those.
  bool HasPlayableFormat() const;
  // Why no sound can be made of this header, in a few words ("not a sound
  // file: bad magic", "65535 channels: only 1 or 2"); empty when the
  // signature, the format and the data length are good. The codec is the
  // data reader's to judge.
  std::string Unplayable() const;
  // Seconds of sound: 0 for a format that cannot play or a negative length.
  double Duration() const;
  // The bytes of data that are heard: the data length cut to whole frames
  // (block align), so that a looping sound starts each pass on a frame.
  // 0 for a negative length or no block align.
  uint32_t WholeFrameLength() const;
};

BwsHeader ParseBwsHeader(const std::array<uint8_t, kBwsHeaderSize>& bytes);
std::array<uint8_t, kBwsHeaderSize> SerializeBwsHeader(const BwsHeader& header);
// A header for PCM of that shape, with the rates and alignment filled in.
BwsHeader MakeBwsHeader(uint16_t channels, uint32_t samplesPerSecond, uint16_t bitsPerSample, int32_t dataLength,
                        uint16_t codec);
