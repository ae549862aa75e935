#pragma once
// One sound channel: what the sound manager knows of it (name, group,
// volumes, owner, state) and what the device layer keeps for it (the open
// file and decoder, the stream's progress, pause state). The manager owns the
// 32 records and lends them to the device layer.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/mixer.h"
#include "sound/bws_file.h"
#include "sound/sound_source.h"

constexpr int kChannelCount = 32;

// Channel states.
enum : int16_t { kChannelEmpty = 0, kChannelLoaded = 1, kChannelStopped = 2, kChannelSilence = 3 };

struct ChannelRecord {
  int32_t index = 0;
  std::string path;
  std::string name;  // at most 32 characters
  int16_t group = 3;
  BwsHeader header;
  bool suspended = false;
  int16_t state = kChannelEmpty;
  int32_t playOnce = 0;
  // The buffer plays at the first volume; the second is kept alongside.
  float linear[2] = {0.0f, 0.0f};
  int32_t device[2] = {-10000, -10000};  // hundredths of a decibel

  std::unique_ptr<SoundSource> source;  // open while a stream plays
  int32_t dataLength = 0;
  bool loaded = false;
  bool streamed = false;
  bool paused = false;
  int32_t pauseReason = 0;  // 1: paused with every channel; 0: alone
  bool endOfData = false;
  bool stoppedByRequest = false;
  // The flag of the object that started the sound; set when it loses the channel.
  bool* owner = nullptr;
  platform::audio::WaveFormat format;
  uint32_t lastRefillMs = 0;
};
