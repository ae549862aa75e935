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

// The keeper's chapter: thunder over the lamp room (16-bit mono, a crack
// and a long rumble) and the keeper's line on the gallery (8-bit mono, a
// lower hummed phrase than the greeting).
constexpr int kThunderRate = 22050;
constexpr double kThunderSeconds = 2.5;
constexpr double kGalleryLineSeconds = 1.8;
std::vector<int16_t> Thunder();
std::vector<uint8_t> KeeperDark();

}  // namespace demo_sounds
