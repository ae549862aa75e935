#pragma once
// The sample game's sounds, made from numbers so that tests know what the
// game plays: a looping sea wind (stereo, 44100 Hz, as Ogg Vorbis, longer
// than a memory sound), a door knock (16-bit mono PCM), the keeper's voice
// line (8-bit mono PCM) and the silence the engine loops on its last channel.

#include <cstdint>
#include <string>
#include <vector>

namespace demo_sounds {

constexpr int kWindRate = 44100;
constexpr double kWindSeconds = 4.0;
constexpr double kWindAmplitude = 0.3;  // peak, of full scale
constexpr int kKnockRate = 22050;
constexpr double kKnockSeconds = 0.4;
constexpr int kVoiceRate = 11025;
constexpr double kVoiceSeconds = 1.2;

// Interleaved 16-bit stereo: a chord whose every period divides the length,
// so that it loops without a seam.
std::vector<int16_t> SeaWind();
// 16-bit mono: three knocks, each a decaying 180 Hz burst.
std::vector<int16_t> DoorKnock();
// 8-bit unsigned mono: a hummed phrase.
std::vector<uint8_t> KeeperHello();

// ---- The ending's music ----------------------------------------------------

constexpr int kTuneRate = 22050;
constexpr double kTuneBeat = 0.5;  // seconds a melody note lasts
constexpr int kTuneBeats = 24;
constexpr double kTuneSeconds = kTuneBeat * kTuneBeats;
// 16-bit mono: the dawn's tune, a slow melody over a soft chord for each bar;
// it starts and ends quiet, so that it loops.
std::vector<int16_t> DawnTune();
// The shore chapter's sounds, all 8-bit unsigned mono at kShoreRate: the
// surf that breaks on the beach (it loops without a seam), the keeper's
// whistle to the gulls, a gull's cries and the keeper's line at the cliff.
constexpr int kShoreRate = 11025;
constexpr double kSurfSeconds = 4.0;
constexpr double kWhistleSeconds = 0.9;
constexpr double kGullCrySeconds = 0.8;
constexpr double kKeeperNestSeconds = 2.4;
std::vector<uint8_t> Surf();
std::vector<uint8_t> Whistle();
std::vector<uint8_t> GullCry();
std::vector<uint8_t> KeeperNest();
// The keeper's answer to a task not done yet: a hummed "hm-mm" of two
// falling notes, at kShoreRate too.
constexpr double kKeeperNotYetSeconds = 0.7;
std::vector<uint8_t> KeeperNotYet();

// The keeper's chapter: thunder over the lamp room (16-bit mono, a crack
// and a long rumble) and the keeper's line on the gallery (8-bit mono, a
// lower hummed phrase than the greeting).
constexpr int kThunderRate = 22050;
constexpr double kThunderSeconds = 2.5;
constexpr double kGalleryLineSeconds = 1.8;
std::vector<int16_t> Thunder();
std::vector<uint8_t> KeeperDark();

}  // namespace demo_sounds
