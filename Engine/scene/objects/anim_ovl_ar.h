#pragma once
// The animated overlay: a flip-book out of one picture. Each frame is a
// source rectangle of "sources", stepped through at "fps" and drawn at
// "onScreen", with a number of plays ("loop", true = endless), pause and
// play, and an optional stop on the last frame.
//
//   candle = AR:AnimOverlay{ ovl = "Candle", onScreen = Rect:New(300, 200, 332, 264),
//                            sources = { Rect:New(0, 0, 32, 64), Rect:New(32, 0, 64, 64) },
//                            fps = 8, loop = true }
//
// With a base "source" rectangle the sources are offsets added to it. The
// frame shown follows the object's own time; the end of a play is decided on
// its parent's clock, so a pause moves the end by the time spent paused.

#include <lua.hpp>

#include <cstdint>
#include <vector>

#include "platform/os/rect.h"
#include "scene/ar.h"
#include "scene/overlay_picture.h"

class AnimOvlAR final : public AR {
 public:
  static constexpr const char* kMetatable = "QV.AnimOvlAR";

  // Pictures are made in what `surfaces` gives at the time.
  AnimOvlAR(UI::EventHandler& context, OverlayPicture::SurfaceSource surfaces);

  static AnimOvlAR* Check(lua_State* L, int index);

  int Frame() const { return frame_; }
  int EffectiveFirst() const { return firstFrame_ == -1 ? 1 : firstFrame_; }
  int EffectiveLast() const { return lastFrame_ == -2 ? static_cast<int>(sources_.size()) : lastFrame_; }
  int FrameCount() const { return EffectiveLast() - EffectiveFirst() + 1; }
  const platform::IntRect& DrawSource() const { return drawSource_; }
  const OverlayPicture& Picture() const { return picture_; }

 protected:
  void EngRunOnce() override;
  void EngRun() override;
  void EngRender() const override;
  void EngPause() override;
  void EngResume() override;
  int EngGetField(lua_State* L, const char* key) override;
  int EngSetField(lua_State* L, const char* key) override;
  void EngLoad(lua_State* L) override;
  bool EngReset(lua_State* L) override;
  void AddMethods(lua_State* L) override;

 private:
  static int Play(lua_State* L);
  static int Pause(lua_State* L);

  // The value at `index` as the frame rectangles; a bad value raises and
  // leaves the frames as they were.
  void LoadSources(lua_State* L, int index);
  // Goes to frame `n`, kept within the play's frames.
  void SetFrame(int n);
  void UpdateSource();
  void UpdateProgress();
  void UpdateEndTime();

  int frame_ = -1;
  int firstFrame_ = -1;
  int lastFrame_ = -2;
  double fps_ = 15.0;
  double progress_ = 0;
  double endTime_ = 0;
  bool pauseOnLastFrame_ = false;
  int loop_ = 1;
  int playsDone_ = 0;
  uint32_t modColor_ = 0xFFFFFFFF;
  std::vector<platform::IntRect> sources_;  // frame n at n - 1
  platform::IntRect drawSource_{};
  platform::IntRect source_{};
  platform::IntRect previousFrameRect_{};
  platform::IntRect onScreen_{};
  bool visible_ = true;
  bool ranOnce_ = false;
  OverlayPicture picture_;
};
