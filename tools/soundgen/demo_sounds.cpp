#include "demo_sounds.h"

#include <algorithm>
#include <cmath>
#include <functional>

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

// ---- The ending's music ----------------------------------------------------

namespace {

// A note `semitones` above the D below middle C.
double NoteHz(int semitones) { return 146.83 * std::pow(2.0, semitones / 12.0); }

// A soft plucked tone: a few harmonics that ring away.
double Pluck(double hz, double t, double length) {
  if (t < 0 || t >= length) return 0;
  const double envelope = std::min(t / 0.02, 1.0) * std::exp(-t * 3.0) * std::min((length - t) / 0.05, 1.0);
  return envelope * (std::sin(kTau * hz * t) + 0.3 * std::sin(kTau * 2 * hz * t) + 0.1 * std::sin(kTau * 3 * hz * t));
}

}  // namespace

std::vector<int16_t> DawnTune() {
  // The melody in semitones above the low D, one a beat (-1: a rest), and
  // the chord of each bar of four beats.
  constexpr int kMelody[kTuneBeats] = {12, 16, 19, 21, 19, 16, 14, 12, 14, 16, 19, 24,
                                       21, 19, 16, 19, 21, 19, 16, 14, 12, 14, 12, -1};
  constexpr int kChords[kTuneBeats / 4][3] = {{0, 4, 7}, {5, 9, 12}, {-3, 2, 5}, {7, 11, 14}, {5, 9, 12}, {0, 4, 7}};
  const int frames = static_cast<int>(kTuneRate * kTuneSeconds);
  std::vector<int16_t> out(frames, 0);
  for (int i = 0; i < frames; ++i) {
    const double t = double(i) / kTuneRate;
    const int beat = std::min(int(t / kTuneBeat), kTuneBeats - 1);
    const double inBeat = t - beat * kTuneBeat;
    double v = kMelody[beat] < 0 ? 0 : 0.35 * Pluck(NoteHz(kMelody[beat]), inBeat, kTuneBeat);
    const int bar = beat / 4;
    const double inBar = t - bar * 4 * kTuneBeat;
    for (int note : kChords[bar]) v += 0.12 * Pluck(NoteHz(note - 12), inBar, 4 * kTuneBeat) * 2.5;
    const double fade = std::min({t / 0.05, (kTuneSeconds - t) / 0.3, 1.0});
    out[i] = static_cast<int16_t>(std::lrint(32767 * 0.8 * std::clamp(v * fade, -1.0, 1.0)));
  }
  return out;
}

// ---- The shore chapter's sounds ---------------------------------------------

namespace {

std::vector<uint8_t> Unsigned8(int frames, const std::function<double(double t)>& wave) {
  std::vector<uint8_t> out;
  out.reserve(size_t(frames));
  for (int i = 0; i < frames; ++i) {
    const double v = std::clamp(wave(double(i) / kShoreRate), -1.0, 1.0);
    out.push_back(static_cast<uint8_t>(std::lrint(128 + 120 * v)));
  }
  return out;
}

}  // namespace

std::vector<uint8_t> Surf() {
  // Two breakers in the loop: a hiss of many partials (no random numbers,
  // so the sound is the same on every build) that swells and draws back.
  return Unsigned8(int(kShoreRate * kSurfSeconds), [](double t) {
    // Every partial has whole periods in the loop's length.
    const double swell = std::pow(std::sin(kTau * t / kSurfSeconds), 2);
    double hiss = 0;
    for (int k = 1; k <= 24; ++k) hiss += std::sin(kTau * (180.0 * k + 37 * (k % 5)) * t + k * k);
    return 0.06 * swell * hiss;
  });
}

std::vector<uint8_t> Whistle() {
  // Two notes through the fingers: up a fifth, with a little vibrato.
  return Unsigned8(int(kShoreRate * kWhistleSeconds), [](double t) {
    const double note = t < 0.35 ? 1400 : 2100;
    const double local = t < 0.35 ? t / 0.35 : (t - 0.35) / (kWhistleSeconds - 0.35);
    const double envelope = std::sin(3.14159265358979 * local);
    return 0.6 * envelope * std::sin(kTau * note * t + 0.8 * std::sin(kTau * 6 * t));
  });
}

std::vector<uint8_t> GullCry() {
  // Three falling calls, each sliding down from 1900 Hz to 1200 Hz.
  return Unsigned8(int(kShoreRate * kGullCrySeconds), [](double t) {
    const double start = std::floor(t / 0.26) * 0.26, u = t - start, length = 0.2;
    // The calls at 0, 0.26 and 0.52 s; a fourth would be cut off by the end.
    if (u >= length || start > 0.6) return 0.0;
    const double phase = kTau * (1900 * u - 700 * u * u / (2 * length));
    return 0.5 * std::sin(3.14159265358979 * u / length) * std::sin(phase);
  });
}

std::vector<uint8_t> KeeperNest() {
  // A hummed phrase that falls at its end, as a remark does.
  return Unsigned8(int(kShoreRate * kKeeperNestSeconds), [](double t) {
    const double pitch = 150 - 30 * t / kKeeperNestSeconds + 12 * std::sin(kTau * 2.5 * t);
    const double envelope = std::sin(3.14159265358979 * t / kKeeperNestSeconds);
    return 0.5 * envelope * (std::sin(kTau * pitch * t) + 0.3 * std::sin(kTau * 2 * pitch * t));
  });
}

std::vector<uint8_t> KeeperNotYet() {
  // Two hummed notes, the second a third lower, each swelling and fading.
  return Unsigned8(int(kShoreRate * kKeeperNotYetSeconds), [](double t) {
    const double half = kKeeperNotYetSeconds / 2, local = std::fmod(t, half) / half;
    const double pitch = t < half ? 170 : 140;
    const double envelope = std::sin(3.14159265358979 * local);
    return 0.5 * envelope * (std::sin(kTau * pitch * t) + 0.3 * std::sin(kTau * 2 * pitch * t));
  });
}

// ---- The keeper's chapter: thunder and the gallery line ----------------------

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
