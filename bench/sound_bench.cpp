// The cost of sound: 32 channels playing at once, 16 streamed from Ogg
// Vorbis (stereo, 44100 Hz, decoded 16 KB at a time as the ring drains) and
// 16 memory sounds of PCM at other rates (resampled), mixed 1024 frames at a
// time with the frame loop's poll after each block, as the game runs.
// "core_%" is the share of one core that 44100 frames a second cost.
//   build/bench/sound_bench

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/settings.h"
#include "bws_maker.h"
#include "platform/audio/null/null_output.h"
#include "sound/direct_sound.h"
#include "sound/sound.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Three seconds of a stereo chord, as Ogg Vorbis: 529200 bytes decoded.
std::string OggChord(int variant) {
  std::vector<int16_t> samples;
  for (int i = 0; i < 3 * 44100; ++i)
    for (int c = 0; c < 2; ++c)
      samples.push_back(static_cast<int16_t>(6000 * std::sin(i * (0.01 + 0.003 * variant + 0.001 * c)) +
                                             3000 * std::sin(i * 0.071)));
  std::string ogg, bws, error;
  EncodeOggVorbis(samples, 2, 44100, 0.4f, ogg);
  MakeBws(ogg, bws, error);
  return bws;
}

// A memory sound at a rate the mixer resamples.
std::string Pcm(int variant) {
  const uint32_t rates[] = {22050, 11025, 32000, 48000};
  PcmSound sound;
  sound.channels = static_cast<uint16_t>(1 + variant % 2);
  sound.samplesPerSecond = rates[variant % 4];
  sound.bitsPerSample = variant % 3 == 0 ? 8 : 16;
  size_t bytes = sound.samplesPerSecond * sound.channels * sound.bitsPerSample / 8;  // one second
  for (size_t i = 0; i < bytes; ++i) sound.data.push_back(static_cast<char>((i * 7 + variant) & 0xFF));
  return BwsFromPcm(sound);
}

void BM_Mix32Channels(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("qv_sound_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  Settings settings;
  settings.hdSoundPath = folder.string() + "/";
  CDirectSound device(std::make_unique<platform::audio::NullOutput>());
  CSound sound(device, settings);
  sound.InitSoundSystem();
  for (int i = 0; i < 16; ++i) {
    WriteFile(folder / ("ogg" + std::to_string(i) + ".bws"), OggChord(i));
    WriteFile(folder / ("pcm" + std::to_string(i) + ".bws"), Pcm(i));
  }
  for (int i = 0; i < 16; ++i) {
    sound.LoadAndPlay("ogg" + std::to_string(i), i, 1, 0, 50, nullptr);
    sound.LoadAndPlay("pcm" + std::to_string(i), 16 + i, 2, 0, 50, nullptr);
  }
  int streamed = 0;
  for (int c = 0; c < 32; ++c) streamed += sound.Record(c).streamed ? 1 : 0;
  std::vector<int16_t> out(2 * 1024);
  for (auto _ : state) {
    device.Mixer().Mix(out.data(), 1024);
    device.UpdateSoundSystem();
    benchmark::DoNotOptimize(out.data());
  }
  int playing = 0;
  for (int c = 0; c < 32; ++c) playing += sound.IsChannelPlaying(c) ? 1 : 0;
  // Seconds of sound mixed per second of work: its inverse is the share of a core.
  state.counters["core_%"] = benchmark::Counter(1024.0 / (44100.0 * 100.0), benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
  state.counters["streamed"] = streamed;
  state.counters["playing"] = playing;
  sound.CloseSoundSystem();
  fs::remove_all(folder);
}
BENCHMARK(BM_Mix32Channels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
