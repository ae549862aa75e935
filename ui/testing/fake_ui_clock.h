#pragma once
// Steps the UI clock (UI::GetTime) exactly for one test: it reads 0 at the
// start and advances only when told.

#include <cstdint>

#include "platform/os/clock.h"
#include "qvui/dialog/ui_time.h"

namespace UI::testing {

class FakeUiClock {
 public:
  explicit FakeUiClock(uint32_t start = 0) {
    milliseconds_ = start;
    platform::SetMonotonicSourceForTesting(&Read);
    UI::RestartTimeForTesting();
  }
  ~FakeUiClock() {
    platform::SetMonotonicSourceForTesting(nullptr);
    UI::RestartTimeForTesting();
  }
  FakeUiClock(const FakeUiClock&) = delete;
  FakeUiClock& operator=(const FakeUiClock&) = delete;

  void Advance(uint32_t milliseconds) { milliseconds_ += milliseconds; }

 private:
  static uint32_t Read() { return milliseconds_; }
  static inline uint32_t milliseconds_ = 0;
};

}  // namespace UI::testing
