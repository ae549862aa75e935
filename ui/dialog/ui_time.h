#pragma once
// The UI's clock: tooltips, caret blinking and scroll-bar repeats read it.

namespace UI {

// Seconds since the first call, from the platform's monotonic clock (which
// tests can step). Correct across the clock's 2^32 ms wrap.
float GetTime();

// Test seam: the next GetTime starts the count again from 0, so a test's
// readings do not depend on which test read the clock first.
void RestartTimeForTesting();

}  // namespace UI
