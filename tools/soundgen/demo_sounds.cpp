#include "demo_sounds.h"

#include <algorithm>
#include <cmath>

namespace demo_sounds {

namespace {
constexpr double kTau = 6.283185307179586;
}

std::vector<int16_t> SeaWind() {
  const int frames = static_cast<int>(kWindRate * kWindSeconds);
  std::vector<int16_t> out;
  out.reserve(frames * 2);
  for (int i = 0; i < frames; ++i) {
    double t = double(i) / kWindRate;
    // 0.5 Hz swell over 55, 82.5 and 110 Hz: whole periods in 4 s.
    double swell = 0.75 + 0.25 * std::sin(kTau * 0.5 * t);
    double left = (std::sin(kTau * 55 * t) + 0.6 * std::sin(kTau * 82.5 * t) + 0.4 * std::sin(kTau * 110 * t)) / 2.0;
    double right = (std::sin(kTau * 55 * t + 1.0) + 0.6 * std::sin(kTau * 82.5 * t + 2.0) +
                    0.4 * std::sin(kTau * 110 * t + 0.5)) / 2.0;
    out.push_back(static_cast<int16_t>(std::lrint(32767 * kWindAmplitude * swell * left)));
    out.push_back(static_cast<int16_t>(std::lrint(32767 * kWindAmplitude * swell * right)));
  }
  return out;
}

std::vector<int16_t> DoorKnock() {
  const int frames = static_cast<int>(kKnockRate * kKnockSeconds);
  std::vector<int16_t> out(frames, 0);
  for (int knock = 0; knock < 3; ++knock) {
    int start = knock * frames / 3;
    for (int i = 0; i < frames / 3; ++i) {
      double t = double(i) / kKnockRate;
      out[start + i] = static_cast<int16_t>(std::lrint(26000 * std::exp(-t * 25) * std::sin(kTau * 180 * t)));
    }
  }
  return out;
}

std::vector<uint8_t> KeeperHello() {
  const int frames = static_cast<int>(kVoiceRate * kVoiceSeconds);
  std::vector<uint8_t> out;
  for (int i = 0; i < frames; ++i) {
    double t = double(i) / kVoiceRate;
    double pitch = 140 + 30 * std::sin(kTau * 1.5 * t);
    double envelope = std::sin(kTau * 0.5 * t / kVoiceSeconds);  // up and down once
    double v = 0.5 * envelope * (std::sin(kTau * pitch * t) + 0.3 * std::sin(kTau * 2 * pitch * t));
    out.push_back(static_cast<uint8_t>(std::lrint(128 + 100 * v)));
  }
  return out;
}

std::vector<int16_t> Thunder() {
  const int frames = static_cast<int>(kThunderRate * kThunderSeconds);
  // Low partials at fixed, scattered phases (the same on every build): a
  // sharp crack that decays quickly over a rumble that swells and fades.
  std::vector<int16_t> out;
  out.reserve(frames);
  for (int i = 0; i < frames; ++i) {
    const double t = double(i) / kThunderRate;
    double rumble = 0;
    for (int k = 0; k < 16; ++k) rumble += std::sin(kTau * (28.0 + 9.5 * k) * t + 1.7 * k * k);
    double crack = 0;
    for (int k = 0; k < 12; ++k) crack += std::sin(kTau * (310.0 + 173.0 * k) * t + 2.3 * k);
    const double swell = std::sin(3.141592653589793 * t / kThunderSeconds);
    const double v = 0.06 * rumble * swell + 0.08 * crack * std::exp(-t * 14);
    out.push_back(static_cast<int16_t>(std::lrint(32767 * std::max(-1.0, std::min(1.0, v)))));
  }
  return out;
}

std::vector<uint8_t> KeeperDark() {
  const int frames = static_cast<int>(kVoiceRate * kGalleryLineSeconds);
  std::vector<uint8_t> out;
  for (int i = 0; i < frames; ++i) {
    double t = double(i) / kVoiceRate;
    double pitch = 120 - 20 * t / kGalleryLineSeconds + 15 * std::sin(kTau * 2 * t);
    double envelope = std::sin(kTau * 0.5 * t / kGalleryLineSeconds);
    double v = 0.5 * envelope * (std::sin(kTau * pitch * t) + 0.3 * std::sin(kTau * 2 * pitch * t));
    out.push_back(static_cast<uint8_t>(std::lrint(128 + 100 * v)));
  }
  return out;
}

}  // namespace demo_sounds
