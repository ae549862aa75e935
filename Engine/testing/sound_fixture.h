#pragma once
// A sound manager over a mixer that nothing pulls: tests write ".bws" files
// into a temporary sound folder, mix by hand and read what was mixed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/settings.h"
#include "bws_maker.h"
#include "platform/audio/null/null_output.h"
#include "sound/direct_sound.h"
#include "sound/sound.h"
#include "temp_folder.h"

// 8-bit mono samples that repeat only every 251 bytes: any gap, repeat or
// lost block shows.
inline std::string PatternBytes(size_t size, size_t start = 0) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>(3 + (start + i) % 251);
  return out;
}

// What the mixer makes of an 8-bit sample at full gain.
inline int16_t MixedEightBit(uint8_t sample) { return static_cast<int16_t>((sample - 128) * 256); }

inline std::string PcmBws(uint16_t channels, uint32_t rate, uint16_t bits, std::string data) {
  PcmSound sound;
  sound.channels = channels;
  sound.samplesPerSecond = rate;
  sound.bitsPerSample = bits;
  sound.data = std::move(data);
  return BwsFromPcm(sound);
}

// A ".bws" file of four seconds of a stereo Ogg Vorbis tone whose stream is
// damaged three quarters of the way in: it opens, and decoding fails there.
// Empty when it cannot be made.
inline std::string DamagedOggBws() {
  std::vector<int16_t> samples;
  for (int i = 0; i < 4 * 44100; ++i) {
    samples.push_back(static_cast<int16_t>(7000 * std::sin(i * 0.031)));
    samples.push_back(static_cast<int16_t>(7000 * std::sin(i * 0.017)));
  }
  std::string ogg, bws, error;
  if (!EncodeOggVorbis(samples, 2, 44100, 0.1f, ogg) || !MakeBws(ogg, bws, error)) return {};
  for (size_t i = bws.size() * 3 / 4; i < bws.size() * 3 / 4 + 400; ++i) bws[i] = static_cast<char>(i * 31);
  return bws;
}

class SoundFixture {
 public:
  SoundFixture() {
    settings.hdSoundPath = folder.Path().string() + "/";
    settings.cdSoundPath = folder.Path().string() + "/cd/";
  }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string PathOf(const std::string& name) const { return (folder / name).string(); }

  // Mixes `frames` frames; with `poll`, the frame loop's poll runs after
  // every 1024 of them.
  std::vector<int16_t> MixFor(uint32_t frames, bool poll = true) {
    std::vector<int16_t> out(size_t{frames} * 2);
    for (uint32_t done = 0; done < frames;) {
      uint32_t n = std::min<uint32_t>(1024, frames - done);
      device.Mixer().Mix(out.data() + size_t{done} * 2, n);
      done += n;
      if (poll) device.UpdateSoundSystem();
    }
    return out;
  }

  TempFolder folder{"sound"};
  Settings settings;
  CDirectSound device{std::make_unique<platform::audio::NullOutput>()};
  CSound sound{device, settings};
};
