/*
 * Each frame clock collects seconds in a per-frame remainder, moves whole frames out of it into
 * the frame number and keeps the rest for the next step. Jumps overwrite that state and a reset
 * clears it. The playback clock drives an inner clock that counts from 0, and shifts frames by the
 * first frame on the way in and out. Once the inner clock finishes, its surplus time opens the
 * next play.
 */
#include "base/frame_clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/saturate.h"

namespace {

constexpr int32_t kMaxLastFrame = std::numeric_limits<int32_t>::max() - 1;  // frame count still fits
constexpr double kJustBeforeEnd = 0.00001;  // the position stays inside the last frame

// Frame arithmetic is done wide and saturated (also SaturateToInt32): rates,
// offsets and frames come from scripts and may be extreme.
int32_t SaturateFromDouble(double value) {
  // Clamping leaves NaN as it is, and casting NaN to an integer is undefined.
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::clamp<double>(value, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

}  // namespace

FrameClock::FrameClock(int32_t lastFrame, double rate) {
  SetRate(rate);
  SetLastFrame(lastFrame);
}

void FrameClock::SetRate(double framesPerSecond) {
  rate_ = framesPerSecond > 0.0 ? framesPerSecond : 0.0;
  if (rate_ > 0.0) frameDuration_ = 1.0 / rate_;
}

void FrameClock::SetLastFrame(int32_t lastFrame) {
  lastFrame_ = lastFrame == kEndless ? kEndless : std::clamp(lastFrame, 0, kMaxLastFrame);
}

void FrameClock::Reset(int32_t lastFrame) {
  SetLastFrame(lastFrame);
  frame_ = 0;
  frameTime_ = 0.0;
  position_ = 0.0;
  finished_ = false;
  totalTime_ = 0.0;
}

void FrameClock::Rewind() { Reset(lastFrame_); }

void FrameClock::Advance(double seconds) {
  totalTime_ += seconds;
  if (rate_ == 0.0) return;
  frameTime_ += seconds;
  // Uses the frame from before this step, so it must come before frame_ moves: frame 1 with 0.375
  // s collected at rate 4 gives 2.5.
  position_ = frame_ + frameTime_ * rate_;
  const int32_t before = frame_;
  const double advanced = std::trunc(frameTime_ * rate_);
  if (advanced > 0.0) frame_ = SaturateFromDouble(frame_ + advanced);
  if (lastFrame_ != kEndless) {
    // Tested before the clamp below, which would hide the overrun. With last frame 4, a step from
    // 4 to 6 finishes and returns to 4, so no time is taken off. The flag then holds until
    // SetFrame or Reset changes it.
    finished_ = finished_ || frame_ > lastFrame_;
    frame_ = std::min(frame_, lastFrame_);
    position_ = std::min(position_, lastFrame_ + 1 - kJustBeforeEnd);
  }
  // Only the part of the current frame stays; at the last frame the time
  // beyond its start keeps growing.
  frameTime_ -= (static_cast<double>(frame_) - before) * frameDuration_;
}

void FrameClock::SetFrame(int32_t frame) {
  frameTime_ = 0.0;
  // Jumping to the current frame restarts it but leaves finished_ as it was.
  if (frame == frame_) {
    position_ = frame_;
    return;
  }
  frame_ = std::max(frame, 0);
  if (lastFrame_ != kEndless) {
    frame_ = std::min(frame_, lastFrame_);
    // Compares the requested frame, since the clamped one can't exceed the last. A jump back
    // within range clears the flag.
    finished_ = frame > lastFrame_;
  }
  position_ = frame_;
}

void FrameClock::Seek(double position) {
  // SetFrame goes first because it resets the position and frame time that are filled in
  // afterwards. Seeking 2.5 at rate 4 gives frame 2 and 0.125 s.
  SetFrame(SaturateFromDouble(std::floor(position)));
  position_ = std::max(position, 0.0);
  if (lastFrame_ != kEndless) position_ = std::min(position_, lastFrame_ + 1 - kJustBeforeEnd);
  if (rate_ != 0.0) frameTime_ = (position_ - std::floor(position_)) * frameDuration_;
}

int32_t FrameClock::GetFrame() const { return frame_; }
double FrameClock::GetPosition() const { return position_; }
int32_t FrameClock::GetLastFrame() const { return lastFrame_; }
double FrameClock::GetTime() const { return totalTime_; }
double FrameClock::GetRate() const { return rate_; }
bool FrameClock::IsFinished() const { return finished_; }

double FrameClock::GetDuration() const {
  return rate_ == 0.0 ? 0.0 : GetFrameCount() * frameDuration_;
}

int32_t FrameClock::GetFrameCount() const { return lastFrame_ == kEndless ? 0 : lastFrame_ + 1; }

PlaybackClock::PlaybackClock(double rate) : inner_(FrameClock::kEndless, rate) {
  SetMaxPlays(0);
  SetPlayNumber(1);
}

void PlaybackClock::Restart(int32_t lastFrame, int32_t firstFrame, int32_t playNumber, int32_t maxPlays) {
  // Frames 5 to 9 become 0 to 4 inside. The subtraction is 64-bit so that it can't overflow, and a
  // last frame before the first leaves a single frame.
  inner_.Reset(lastFrame == FrameClock::kEndless
                   ? FrameClock::kEndless
                   : SaturateToInt32(std::max<int64_t>(int64_t{lastFrame} - firstFrame, 0)));
  firstFrame_ = firstFrame;
  SetMaxPlays(maxPlays);
  SetPlayNumber(playNumber);
}

void PlaybackClock::SetMaxPlays(int32_t maxPlays) { maxPlays_ = maxPlays == 0 ? 0 : std::max(maxPlays, 1); }

void PlaybackClock::SetPlayNumber(int32_t playNumber) {
  playNumber_ = std::max(playNumber, 1);
  if (maxPlays_ != 0) playNumber_ = std::min(playNumber_, maxPlays_);
}

// A call starts at most one new play; surplus longer than a whole play waits in the inner clock
// for the next call. At rate 4, 0.5 s in the last frame is 0.25 s too much, so the next play opens
// on its second frame.
void PlaybackClock::Advance(double seconds) {
  inner_.Advance(seconds);
  const bool lastPlay = maxPlays_ != 0 && playNumber_ >= maxPlays_;
  if (!inner_.IsFinished() || lastPlay) return;
  // A clock finished by a jump has no time beyond its last frame to carry over.
  const double leftover = std::max(inner_.GetFrameTime() - inner_.GetFrameDuration(), 0.0);
  if (playNumber_ < std::numeric_limits<int32_t>::max()) ++playNumber_;
  // The leftover is read before this because Rewind clears the frame time.
  inner_.Rewind();
  inner_.Advance(leftover);
}

void PlaybackClock::SetRate(double framesPerSecond) { inner_.SetRate(framesPerSecond); }

void PlaybackClock::SetFrame(int32_t frame) {
  inner_.SetFrame(SaturateToInt32(int64_t{std::max(frame, firstFrame_)} - firstFrame_));
}

void PlaybackClock::Seek(double position) {
  inner_.Seek(std::max(position, static_cast<double>(firstFrame_)) - firstFrame_);
}

int32_t PlaybackClock::GetFrame() const { return SaturateToInt32(int64_t{inner_.GetFrame()} + firstFrame_); }
double PlaybackClock::GetPosition() const { return inner_.GetPosition() + firstFrame_; }
int32_t PlaybackClock::GetLastFrame() const { return SaturateToInt32(int64_t{inner_.GetLastFrame()} + firstFrame_); }

double PlaybackClock::GetTime() const {
  if (playNumber_ <= 1) return inner_.GetTime();
  return inner_.GetTime() + inner_.GetDuration() * (playNumber_ - 1);  // the completed plays
}

double PlaybackClock::GetRate() const { return inner_.GetRate(); }

bool PlaybackClock::IsFinished() const {
  // The inner clock can also be finished between plays, so its flag alone is not enough.
  return inner_.IsFinished() && maxPlays_ != 0 && playNumber_ >= maxPlays_;
}

double PlaybackClock::GetDuration() const {
  const double play = inner_.GetDuration();
  return play == 0.0 || maxPlays_ == 0 ? 0.0 : play * maxPlays_;
}

int32_t PlaybackClock::GetFrameCount() const { return inner_.GetFrameCount(); }

void PlaybackClock::Rewind() {
  // An endless clock stays endless: its reported last frame (first frame - 1)
  // would otherwise read as a real one.
  const int32_t lastFrame = inner_.GetLastFrame() == FrameClock::kEndless ? FrameClock::kEndless : GetLastFrame();
  Restart(lastFrame, firstFrame_, 1, maxPlays_);
}
