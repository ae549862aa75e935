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

}  // namespace demo_sounds
