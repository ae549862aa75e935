#pragma once
// One open movie decoded into a surface that scene objects draw: its frame
// range, play and pause state, the part of the frame shown (source) and where
// it is drawn (onScreen), and its sound volume. A device object, so that its
// surface is filled again after the device is reset.
//
// Frame numbers taken and answered here count from 0. A requested frame of
// -1 is the first frame, -2 the last; frames past the end are the last frame
// and other negative numbers the first. Inside, frames count from 1 as the
// movie handle counts them.
//
// A movie's sound track plays through the sound device once one is given
// (AttachSound), following the frames shown (render/movie_sound.h).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/device.h"
#include "platform/gfx/types.h"
#include "platform/math/matrix.h"
#include "platform/os/rect.h"
#include "render/bink_handle.h"
#include "render/device_object.h"
#include "render/movie_sound.h"
#include "render/surface.h"

class Surface;
struct Settings;

class BinkMovie : public DeviceObject {
 public:
  static constexpr int32_t kFirstFrame = -1;
  static constexpr int32_t kLastFrame = -2;

  // The movie file of `name` (".BIK" added): in the hard-disk video folder,
  // else in the CD one, names matched without regard to case. Empty when
  // neither has it.
  static std::string FindFile(const Settings& settings, const std::string& name);
  // Opens the movie `name` (upper-cased) into a new surface of `surfaces`
  // and starts it on its first frame, not playing, over its whole length
  // once. Null, with GetLastError() set, when the file is missing or cannot
  // be decoded.
  static std::unique_ptr<BinkMovie> Open(const SurfaceContextPtr& surfaces, const Settings& settings,
                                         const std::string& name, const platform::IntRect* source,
                                         const platform::IntRect* onScreen);
  // Why the last Open failed.
  static const std::string& GetLastError();
  // Whether the device makes surfaces that decoded frames can be copied into:
  // for a plain and an alpha test surface, a 128 x 128 default-pool texture
  // (what a movie of several frames gets) opened whole for writing in rows of
  // 32-bit pixels. Nothing is kept. Checked once, when the device is made.
  static bool TestSurfaceTypes(platform::gfx::Device& device);
  // A requested frame (from 0, or kFirstFrame / kLastFrame) as the handle
  // counts it in a movie of `frameCount` frames.
  static int32_t LibraryFrame(int32_t frame, int32_t frameCount);

  ~BinkMovie() override;

  // Device object: after a reset the surface is filled again.
  bool OnLostDevice() override;
  bool OnResetDevice() override;

  // Once a frame. Refills a surface the device dropped; unless `noAdvance`,
  // a playing movie shows the frame that is due and moves on, and finishes
  // on the last frame of its last play. A file found cut short or damaged
  // (opening it, or reading it since) is reported once. Answers whether it
  // is playing.
  bool Update(bool noAdvance);
  // Draws the source part of the frame into onScreen, when visible and a
  // frame was decoded.
  void Render(platform::gfx::Color color, const platform::Matrix& transform);
  // A given source replaces the part shown (an empty one: the whole frame);
  // a given onScreen replaces where it is drawn. Null keeps either.
  void SetRects(const platform::IntRect* source, const platform::IntRect* onScreen);
  // The part of the frame a given source shows (an empty one: the whole frame).
  platform::IntRect SourceFor(const platform::IntRect& source) const;
  void SetVisible(bool visible);
  // Restarts on the range first .. last (backward when last < first) for
  // `maxPlays` plays (0: endless), showing the first frame; visible when a
  // rectangle is given. Whether it plays stays as it was. False when the
  // first frame cannot be decoded.
  bool Start(const platform::IntRect* source, const platform::IntRect* onScreen, int32_t maxPlays, int32_t first,
             int32_t last);
  // Plays from the current frame (from the first when finished).
  void Resume();
  // A new range, started from its first frame, playing.
  void SetRange(int32_t first, int32_t last);
  void Pause();
  // Back to the first frame of the range.
  void Rewind();
  // Moves to a frame without decoding it.
  void Goto(int32_t frame);
  // Moves to a frame and decodes it; true when it is ready to draw.
  bool Seek(int32_t frame);
  // 0 .. 1, the share of the sound track's full amplitude, before the sound
  // group's share: the track plays at the product of the two.
  void SetVolume(double volume);
  // 0 .. 1, the share of the movies' sound group (the effects volume); the
  // movie's own volume is kept.
  void SetGroupVolume(double volume);
  // Plays the sound track, if the movie has one, on a voice of `device`
  // from the next update on; a track that cannot be played is reported as
  // a warning and the movie stays silent. Null mixer: silent.
  void AttachSound(const MovieSoundDevice& device);
  // Stops and gives back the sound's voice.
  void DetachSound() { sound_.reset(); }
  MovieSoundStream* GetSound() const { return sound_.get(); }
  void SetEndless() { maxPlays_ = 0; }

  bool IsPlaying() const { return playing_; }
  bool IsPaused() const { return paused_; }
  bool IsVisible() const { return visible_; }
  bool IsFinished() const { return finished_; }
  // The current frame is in the surface.
  bool IsFrameReady() const;
  // -1 when nothing was shown.
  int32_t GetCurrentFrame() const;
  int32_t GetLastShownFrame() const;
  int32_t GetFirstFrame() const { return firstFrame_ - 1; }
  int32_t GetLastFrame() const { return lastFrame_ - 1; }
  // Frames in the range, either way round.
  int32_t GetRangeLength() const;
  double GetFrameRate() const;
  const platform::IntRect& GetOnScreenRect() const { return onScreen_; }
  const platform::IntRect& GetSourceRect() const { return source_; }
  const std::string& GetName() const { return name_; }
  // The volume the track plays at, of 32768.
  int32_t GetVolume() const;
  Surface* GetSurface() const { return surface_.get(); }

 private:
  BinkMovie();
  // Decodes the handle's current frame unless the picture holds it, then
  // copies it into the surface; the current frame is then the decoded one.
  // When `tolerateFailure`, a frame that cannot be decoded or copied counts
  // as done all the same (the picture keeps the frame before).
  bool DecodeFrame(bool tolerateFailure);
  // Copies the picture's source part into the surface.
  bool CopyFrame();
  // The frames' part of Update.
  bool UpdateFrames(bool noAdvance);
  void ApplyVolume();

  std::string name_ = "Not Loaded";
  std::unique_ptr<BinkHandle> bink_;
  platform::IntRect source_, onScreen_;
  std::unique_ptr<Surface> surface_;
  bool playing_ = false, paused_ = false, finished_ = false, visible_ = true, forward_ = true;
  int32_t plays_ = 0, maxPlays_ = 1;
  // The range, counted from 1.
  int32_t firstFrame_ = 1, lastFrame_ = 1;
  // The handle's frame at the last update, the frame in the surface and the
  // frame last drawn, counted from 1 (none: -1).
  int32_t currentFrame_ = 0, lastDecoded_ = -1, lastShown_ = -1;
  std::unique_ptr<MovieSoundStream> sound_;
  double volume_ = 1.0, groupVolume_ = 1.0;
  bool damageReported_ = false;
};
