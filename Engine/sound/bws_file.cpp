/*
 * Converts the header of a BWS sound between bytes and fields, and judges whether the sound it
 * describes can be played. ParseBwsHeader only copies and checks nothing, so callers ask the
 * BwsHeader methods before they rely on a field. Parsing and serializing use the same offsets, 0
 * to 31 without gaps, and must be changed together. Numbers are put together byte by byte, low
 * byte first, so the result does not depend on the machine's byte order.
 */
#include "sound/bws_file.h"

#include <cstring>

#include "platform/audio/mixer.h"

namespace {

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  // Each byte is widened to unsigned before the shift; as a plain int, a high byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

bool BwsHeader::HasSignature() const {
  return magic == std::array<char, 4>{'B', 'W', 'S', '\0'} && version == 2 && reserved == 0;
}

// Looks at the format alone, not at the signature or the data length. The block align must be one
// whole frame: 2 channels of 16 bits give 4 bytes.
bool BwsHeader::HasPlayableFormat() const {
  return formatTag == kWaveFormatPcm && (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
         samplesPerSecond >= platform::audio::kMinSampleRate && samplesPerSecond <= platform::audio::kMaxSampleRate &&
         blockAlign == channels * bitsPerSample / 8;
}

// Gives the reason for the first test that fails, or an empty string for a playable sound. It
// repeats the tests of HasSignature and HasPlayableFormat one by one, so a change there belongs
// here too, and adds those on the data length.
std::string BwsHeader::Unplayable() const {
  using std::to_string;
  if (magic != std::array<char, 4>{'B', 'W', 'S', '\0'}) return "not a sound file: bad magic";
  if (version != 2 || reserved != 0)
    return "not a sound file: version " + to_string(version) + "." + to_string(reserved) + ", not 2.0";
  if (formatTag != kWaveFormatPcm) return "wave format tag " + to_string(formatTag) + ": only 1 (PCM)";
  if (channels != 1 && channels != 2) return to_string(channels) + " channels: only 1 or 2";
  if (bitsPerSample != 8 && bitsPerSample != 16) return to_string(bitsPerSample) + " bits a sample: only 8 or 16";
  if (samplesPerSecond < platform::audio::kMinSampleRate || samplesPerSecond > platform::audio::kMaxSampleRate)
    return "sample rate " + to_string(samplesPerSecond) + " Hz is outside " +
           to_string(platform::audio::kMinSampleRate) + "-" + to_string(platform::audio::kMaxSampleRate);
  if (blockAlign != channels * bitsPerSample / 8)
    return "block align " + to_string(blockAlign) + " for " + to_string(channels) + " channel(s) of " +
           to_string(bitsPerSample) + " bits: it must be " + to_string(channels * bitsPerSample / 8);
  if (dataLength < 0) return "data length " + to_string(dataLength) + " is negative";
  if (dataLength == 0) return "no sound: data length 0";
  // The block align has been checked by now and is not 0, so a result of 0 can only mean less than
  // one frame.
  if (WholeFrameLength() == 0)
    return "data length " + to_string(dataLength) + " is less than one frame of " + to_string(blockAlign) + " bytes";
  return {};
}

double BwsHeader::Duration() const {
  if (!HasPlayableFormat() || dataLength < 0) return 0.0;
  // Bits of data over bits per second: 176400 bytes of 16-bit stereo at 44100 Hz last 1 second.
  // The format check above keeps zero channels or bits out of the divisor.
  return dataLength * 8.0 / (double(channels) * bitsPerSample * samplesPerSecond);
}

uint32_t BwsHeader::WholeFrameLength() const {
  // This may be asked of an unchecked header, so a block align of 0 must not reach the division.
  if (dataLength <= 0 || blockAlign == 0) return 0;
  // The integer division drops a cut-off last frame: 1003 bytes in blocks of 4 give 250 * 4 =
  // 1000.
  return static_cast<uint32_t>(dataLength) / blockAlign * blockAlign;
}

BwsHeader ParseBwsHeader(const std::array<uint8_t, kBwsHeaderSize>& bytes) {
  const uint8_t* p = bytes.data();
  BwsHeader h;
  std::memcpy(h.magic.data(), p, 4);
  h.version = Get16(p + 4);
  h.reserved = Get16(p + 6);
  h.formatTag = Get16(p + 8);
  h.channels = Get16(p + 10);
  h.samplesPerSecond = Get32(p + 12);
  h.avgBytesPerSecond = Get32(p + 16);
  h.blockAlign = Get16(p + 20);
  h.bitsPerSample = Get16(p + 22);
  // The length is signed: stored bytes of 0xFFFFFFFF become -1, which Unplayable reports as
  // negative.
  h.dataLength = static_cast<int32_t>(Get32(p + 24));
  h.codec = Get16(p + 28);
  h.unused = Get16(p + 30);
  return h;
}

std::array<uint8_t, kBwsHeaderSize> SerializeBwsHeader(const BwsHeader& h) {
  std::array<uint8_t, kBwsHeaderSize> bytes{};
  uint8_t* p = bytes.data();
  std::memcpy(p, h.magic.data(), 4);
  Put16(p + 4, h.version);
  Put16(p + 6, h.reserved);
  Put16(p + 8, h.formatTag);
  Put16(p + 10, h.channels);
  Put32(p + 12, h.samplesPerSecond);
  Put32(p + 16, h.avgBytesPerSecond);
  Put16(p + 20, h.blockAlign);
  Put16(p + 22, h.bitsPerSample);
  Put32(p + 24, static_cast<uint32_t>(h.dataLength));
  Put16(p + 28, h.codec);
  Put16(p + 30, h.unused);
  return bytes;
}

BwsHeader MakeBwsHeader(uint16_t channels, uint32_t samplesPerSecond, uint16_t bitsPerSample, int32_t dataLength,
                        uint16_t codec) {
  // Magic, version, format tag and the other fields not set below keep the defaults of BwsHeader.
  BwsHeader h;
  h.channels = channels;
  h.samplesPerSecond = samplesPerSecond;
  h.bitsPerSample = bitsPerSample;
  h.blockAlign = static_cast<uint16_t>(channels * bitsPerSample / 8);
  // Needs blockAlign from the line before: 44100 Hz with 4-byte frames give 176400 bytes a second.
  h.avgBytesPerSecond = samplesPerSecond * h.blockAlign;
  h.dataLength = dataLength;
  h.codec = codec;
  return h;
}
