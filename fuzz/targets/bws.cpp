// A ".bws" sound file loaded onto a channel, played once through and then
// looping, with the mixer run over it and the frame loop's polls between
// blocks: long enough for a streamed sound to need refills. Its duration,
// as a script asks for it, is never longer than its header claims.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "platform/audio/null/null_output.h"
#include "sound/direct_sound.h"
#include "sound/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  const std::string path = fuzz::WriteScratchFile("fuzz.bws", fuzz::Bytes(data, size));
  CDirectSound device(std::make_unique<platform::audio::NullOutput>());
  ChannelRecord records[kChannelCount];
  if (!device.Init(records)) fuzz::Finding("the null output did not open");
  std::vector<int16_t> out(2 * 4096);
  for (int32_t playOnce : {1, 0}) {
    ChannelRecord& channel = records[3];
    channel.path = path;
    channel.playOnce = playOnce;
    channel.device[0] = 0;
    if (!device.Load(3)) {
      if (channel.loaded || device.Mixer().HasBuffer(3)) fuzz::Finding("a refused file left the channel loaded");
      continue;
    }
    device.Play(3);
    for (int block = 0; block < 50; ++block) {
      device.Mixer().Mix(out.data(), 4096);
      device.UpdateSoundSystem();
    }
  }
  device.Close();

  Settings settings;
  settings.hdSoundPath = std::filesystem::path(path).parent_path().string() + "/";
  CDirectSound idle(std::make_unique<platform::audio::NullOutput>());
  CSound sound(idle, settings);
  const double seconds = sound.GetSoundDuration("fuzz");
  BwsHeader header;
  if (size >= kBwsHeaderSize) {
    std::array<uint8_t, kBwsHeaderSize> bytes{};
    std::copy(data, data + kBwsHeaderSize, bytes.begin());
    header = ParseBwsHeader(bytes);
  }
  if (!std::isfinite(seconds) || seconds < 0 || seconds > header.Duration())
    fuzz::Finding("a duration beyond what the header claims");
  return 0;
}
