#pragma once
// A recording instead of a device: what the mixer plays goes to a file as raw
// 44100 Hz 16-bit stereo, at the pace of the wall clock. A thread wakes every
// 10 ms and mixes as many frames as the time since Open owes, so the file
// holds one second of sound for each second that went by, however late the
// thread was woken. (SDL's disk driver sleeps a block's length between
// blocks: on a busy machine it oversleeps and its recording falls behind
// the clock that the engine's pictures and logs keep.)

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/output.h"

namespace platform::audio {

// Time since some fixed point, steady (steady_clock by default).
using RecordingClock = std::function<std::chrono::nanoseconds()>;

// The output writing to `path` (made or emptied at Open). On Close the file
// is brought up to the clock's time, then closed.
std::unique_ptr<Output> CreateFileOutput(std::string path, RecordingClock clock = {});

}  // namespace platform::audio
