#pragma once
// Steps the UI clock (UI::GetTime) exactly for one test. The UI clock
// counts from its first call in the process, which an earlier test may have
// made on any reading of the platform clock: the fake clock is set so that
// the UI clock reads 0 at the start, where its float seconds are exact to
// well under a millisecond.

#include <cmath>
#include <cstdint>

#include "platform/os/clock.h"
#include "qvui/dialog/ui_time.h"

namespace UI::testing {

class FakeUiClock {
 public:
  FakeUiClock() {
    platform::SetMonotonicSourceForTesting(&Read);
    milliseconds_ = 0;
    // Far from the origin the reading is coarse (a quarter second at worst):
    // move to about a second past it, where it is exact, then back by that.
    const double coarse = static_cast<double>(UI::GetTime()) * 1000.0;
    milliseconds_ = static_cast<uint32_t>(-static_cast<int64_t>(coarse)) + 1000u;
    milliseconds_ -= static_cast<uint32_t>(std::lround(static_cast<double>(UI::GetTime()) * 1000.0));
  }
  ~FakeUiClock() { platform::SetMonotonicSourceForTesting(nullptr); }
  FakeUiClock(const FakeUiClock&) = delete;
  FakeUiClock& operator=(const FakeUiClock&) = delete;

  void Advance(uint32_t milliseconds) { milliseconds_ += milliseconds; }

 private:
  static uint32_t Read() { return milliseconds_; }
  static inline uint32_t milliseconds_ = 0;
};

}  // namespace UI::testing
