#pragma once
// Makes ".bws" sound files: WAV files (PCM, 8 or 16 bits, mono or stereo)
// keep their samples as they are; Ogg Vorbis files are kept compressed
// behind a header that gives the PCM they decode to (16-bit).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sound/bws_file.h"

struct PcmSound {
  uint16_t channels = 0;
  uint32_t samplesPerSecond = 0;
  uint16_t bitsPerSample = 0;
  std::string data;  // the samples as stored in the file
};

// The "fmt " and "data" chunks of a RIFF WAVE file. False, with `error`,
// for anything but uncompressed 8- or 16-bit PCM of 1 or 2 channels, or a
// chunk that runs past the end.
bool ReadWav(std::string_view bytes, PcmSound& sound, std::string& error);
std::string WriteWav(const PcmSound& sound);

std::string BwsFromPcm(const PcmSound& sound);
// The Ogg stream decoded once to learn its shape and length. False, with
// `error`, when it does not decode or has more than 2 channels.
bool BwsFromOgg(std::string_view ogg, std::string& bws, std::string& error);
// Either of the two, by the file's first bytes.
bool MakeBws(std::string_view input, std::string& bws, std::string& error);

// "codec ..., channels ..., ... Hz, ... bits, ... bytes of PCM (... s)"
// for a header; the problems it has, when it has any.
std::string DescribeBws(const BwsHeader& header);
// What the engine says of the file at `path` with that header when it loads
// it ("cannot be played: ...", "is cut short: ..."); empty when it plays whole.
std::string CheckBwsFile(const std::string& path, const BwsHeader& header);

// Ogg Vorbis of 16-bit interleaved samples at a quality of -0.1 .. 1.
bool EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, long rate, float quality, std::string& ogg);
