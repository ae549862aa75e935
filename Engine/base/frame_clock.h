#pragma once
// Frame clocks turn elapsed seconds into frame numbers for the timed scene
// objects. `FrameClock` counts frames at a rate up to an optional last frame;
// `PlaybackClock` wraps one to add a first-frame offset and repeated plays.
// Both are held as members by their users.

#include <cstdint>

class FrameClock {
 public:
  static constexpr int32_t kEndless = -1;  // last frame of a clock that never finishes

  FrameClock(int32_t lastFrame, double rate);

  // Adds elapsed seconds; the frame follows at the rate, up to the last frame.
  virtual void Advance(double seconds);
  // A rate of 0 or less stops the counting; the frame duration keeps the last positive rate's.
  virtual void SetRate(double framesPerSecond);
  // Jumps to a whole frame, clamped to 0 and the last frame; beyond the last frame finishes.
  virtual void SetFrame(int32_t frame);
  // Jumps to a fractional frame position.
  virtual void Seek(double position);
  virtual int32_t GetFrame() const;
  virtual double GetPosition() const;
  virtual int32_t GetLastFrame() const;
  // Seconds advanced since the last reset.
  virtual double GetTime() const;
  virtual double GetRate() const;
  virtual bool IsFinished() const;
  // Seconds from the first frame to the end of the last; 0 when endless or stopped.
  virtual double GetDuration() const;
  // 0 when endless.
  virtual int32_t GetFrameCount() const;
  // Back to frame 0 with the same last frame.
  virtual void Rewind();

  // kEndless stays; anything else is kept within 0 .. INT32_MAX - 1.
  void SetLastFrame(int32_t lastFrame);
  void Reset(int32_t lastFrame);

  // Seconds spent in the current frame (at the last frame, also the time beyond it).
  double GetFrameTime() const { return frameTime_; }
  // Seconds per frame at the last positive rate.
  double GetFrameDuration() const { return frameDuration_; }

 private:
  double totalTime_ = 0.0;
  double frameTime_ = 0.0;
  double rate_ = 0.0;
  double frameDuration_ = 0.0;
  int32_t frame_ = 0;
  double position_ = 0.0;
  int32_t lastFrame_ = kEndless;
  bool finished_ = false;
};

// The same operations as FrameClock, in frames that start at the first frame,
// with a number of plays: passing the last frame starts the next play until the
// maximum (0 for unlimited) is reached.
class PlaybackClock {
 public:
  explicit PlaybackClock(double rate);

  // Advances the current play; past its last frame the next play begins with
  // the time left over (on the last allowed play the clock stays finished).
  virtual void Advance(double seconds);
  virtual void SetRate(double framesPerSecond);
  virtual void SetFrame(int32_t frame);
  virtual void Seek(double position);
  virtual int32_t GetFrame() const;
  virtual double GetPosition() const;
  // The inner last frame + the first frame: an endless clock answers first frame - 1.
  virtual int32_t GetLastFrame() const;
  // Seconds into this play plus the length of the plays completed before it.
  virtual double GetTime() const;
  virtual double GetRate() const;
  // Finished on the last allowed play; never with unlimited plays.
  virtual bool IsFinished() const;
  // All allowed plays; 0 when unlimited or when a play has no duration.
  virtual double GetDuration() const;
  virtual int32_t GetFrameCount() const;
  // The same frames and maximum again from play 1.
  virtual void Rewind();

  // lastFrame kEndless counts without end from firstFrame.
  void Restart(int32_t lastFrame, int32_t firstFrame, int32_t playNumber, int32_t maxPlays);
  void SetFirstFrame(int32_t firstFrame) { firstFrame_ = firstFrame; }
  // 0 stays unlimited; any other value is at least 1.
  void SetMaxPlays(int32_t maxPlays);
  // At least 1 and, with a maximum, at most the maximum.
  void SetPlayNumber(int32_t playNumber);

  int32_t GetFirstFrame() const { return firstFrame_; }
  int32_t GetPlayNumber() const { return playNumber_; }
  int32_t GetMaxPlays() const { return maxPlays_; }

 private:
  FrameClock inner_;
  int32_t firstFrame_ = -1;  // until a restart sets it
  int32_t playNumber_ = 1;
  int32_t maxPlays_ = 0;
};
