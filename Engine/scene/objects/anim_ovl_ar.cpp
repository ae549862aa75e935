/*
 * Plays a run of frames cut from one overlay picture, each frame being a rectangle in sources_.
 * The fraction progress_ picks the current frame, the frame picks drawSource_, and rendering draws
 * that part of the picture into onScreen_. The end of a play is decided apart from this, by
 * comparing endTime_ with the parent's time, so code that moves the frame or changes the rate must
 * bring progress_ and endTime_ back in step. Pausing drops the end time and resuming derives it
 * again from the progress kept.
 */
#include "scene/objects/anim_ovl_ar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_color.h"
#include "qvui/values/lua_rect.h"
#include "scene/objects/loop_field.h"
#include "scene/scripted_context.h"
#include "scene/values/matrix.h"

namespace {

// A rectangle with no width or height, or with its edges reversed, counts as empty.
bool IsEmpty(const platform::IntRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// base + to - from, wrapping like the 32-bit sums they are rather than overflowing.
int32_t Shift(int32_t base, int32_t to, int32_t from) {
  return static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

[[noreturn]] void Missing(lua_State* L, const char* key) {
  Lua::RaiseError(L, Format("AnimOverlays must have a %s field", key));
}

}  // namespace

AnimOvlAR::AnimOvlAR(UI::EventHandler& context, OverlayPicture::SurfaceSource surfaces)
    : AR(kMetatable, context), picture_(std::move(surfaces)) {}

AnimOvlAR* AnimOvlAR::Check(lua_State* L, int index) { return CheckKind<AnimOvlAR>(L, index); }

void AnimOvlAR::AddMethods(lua_State* L) { Lua::SetFunctionFields(L, {{"Play", &Play}, {"Pause", &Pause}}); }

int AnimOvlAR::Play(lua_State* L) {
  Lua::CatchExcept(L, [&] {
    Check(L, 1)->SetPaused(false);
  });
  return 0;
}

int AnimOvlAR::Pause(lua_State* L) {
  Lua::CatchExcept(L, [&] {
    Check(L, 1)->SetPaused(true);
  });
  return 0;
}

// The order matters: firstFrame, lastFrame and source are read before LoadSources, which clamps
// the first two to the number of rectangles and works out the drawn rectangle from the third.
void AnimOvlAR::EngLoad(lua_State* L) {
  Lua::GetIntegerField(L, "firstFrame", firstFrame_, 1);
  Lua::GetIntegerField(L, "lastFrame", lastFrame_, 1);
  Lua::GetNumberField(L, "fps", fps_, 1);
  Lua::GetBoolField(L, "pauseOnLastFrame", pauseOnLastFrame_, 1);
  Lua::GetBoolField(L, "visible", visible_, 1);

  if (!Lua::GetRectField(L, "onScreen", onScreen_, 1)) Missing(L, "onScreen");
  Lua::CheckDrawnRect(L, onScreen_, "onScreen");
  Lua::GetColorField(L, "modColor", modColor_, 1);
  Lua::GetRectField(L, "source", source_, 1);
  Lua::CheckDrawnRect(L, source_, "source");

  GetLoopField(L, 1, loop_);

  lua_getfield(L, 1, "transform");
  if (!lua_isnil(L, -1)) SetTransform(Lua::Matrix::Check(L, lua_gettop(L)));
  lua_pop(L, 1);

  lua_getfield(L, 1, "sources");
  if (lua_isnil(L, -1)) Missing(L, "sources");
  LoadSources(L, lua_gettop(L));
  lua_pop(L, 1);

  lua_getfield(L, 1, "ovl");
  // The type is compared exactly because lua_isstring would also accept a number.
  if (lua_type(L, -1) != LUA_TSTRING) Missing(L, "ovl");
  picture_.Change(Lua::ToString(L, -1), "", Scene::ScriptedContext::DescribeCaller(L));
  lua_pop(L, 1);

  SetFrame(EffectiveFirst());
}

// The rectangles are read into a local list first, so an error at a bad entry leaves the frames in
// use untouched.
void AnimOvlAR::LoadSources(lua_State* L, int index) {
  if (!lua_istable(L, index)) Lua::RaiseError(L, Format("Field %s must be a table", "sources"));
  const int count = static_cast<int>(lua_objlen(L, index));
  if (count < 1) Lua::RaiseError(L, Format("Field %s must be a table with Rects in it", "sources"));
  std::vector<platform::IntRect> read;
  read.reserve(static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i) {
    lua_rawgeti(L, index, i);
    read.push_back(Lua::CheckDrawnRectValue(L, lua_gettop(L), Format("sources[%d]", i)));
    lua_pop(L, 1);
  }
  sources_ = std::move(read);

  // With 8 rectangles a first frame of 10 becomes 8 and one of 0 becomes 1, while -1 is left alone
  // here, as is -2 for the last frame. The clamped numbers are stored, so a longer list set later
  // does not bring the earlier ones back.
  if (firstFrame_ != -1) firstFrame_ = std::min(count, std::max(firstFrame_, 1));
  // Against the effective first frame, so that a last frame given alone can
  // never make an empty play.
  if (lastFrame_ != -2) lastFrame_ = std::min(count, std::max(EffectiveFirst(), lastFrame_));
  // This does not go through SetFrame, which returns early when the number stays the same; the
  // rectangle behind that number may have changed, so UpdateSource has to run regardless.
  frame_ = std::min(EffectiveLast(), std::max(frame_, EffectiveFirst()));
  UpdateProgress();
  UpdateSource();
}

// Frames count from 1, and n is clamped to the effective range. Neither progress_ nor endTime_ is
// touched, which is left to the caller.
void AnimOvlAR::SetFrame(int n) {
  n = std::max(std::min(n, EffectiveLast()), EffectiveFirst());
  if (n == frame_) return;
  frame_ = n;
  UpdateSource();
}

// With an empty source_ the frame's rectangle is drawn as it is. Otherwise source_ travels with
// the frames, edge by edge: when the frame goes from (0,0,50,50) to (50,0,100,50), a source of
// (10,0,20,10) becomes (60,0,70,10).
void AnimOvlAR::UpdateSource() {
  const platform::IntRect r =
      frame_ >= 1 && frame_ <= static_cast<int>(sources_.size()) ? sources_[frame_ - 1] : platform::IntRect{};
  if (IsEmpty(source_)) {
    drawSource_ = r;
  } else {
    source_.left = Shift(source_.left, r.left, previousFrameRect_.left);
    source_.top = Shift(source_.top, r.top, previousFrameRect_.top);
    source_.right = Shift(source_.right, r.right, previousFrameRect_.right);
    source_.bottom = Shift(source_.bottom, r.bottom, previousFrameRect_.bottom);
    drawSource_ = source_;
  }
  // Recorded even while source_ is empty, so that a source given later moves by the difference
  // from the right frame.
  previousFrameRect_ = r;
}

// Each frame has an equal share of the play: on frame 3 of frames 1 to 4 the progress is 2/4 =
// 0.5, and the last frame begins at 0.75, not at 1.
void AnimOvlAR::UpdateProgress() {
  progress_ = std::clamp(static_cast<double>(frame_ - EffectiveFirst()) / FrameCount(), 0.0, 1.0);
}

// Only the part still to be played counts: 8 frames at 4 per second with progress 0.25 end 8 / 4 *
// 0.75 = 1.5 after the parent's present time.
void AnimOvlAR::UpdateEndTime() {
  // At 0 frames per second the play never ends.
  if (fps_ == 0) endTime_ = std::numeric_limits<double>::infinity();
  else endTime_ = GetParentTime() + FrameCount() / fps_ * (1 - progress_);
}

// The play begins at whichever frame is current. Until ranOnce_ is set, pausing and resuming leave
// the end time alone.
void AnimOvlAR::EngRunOnce() {
  UpdateProgress();
  UpdateEndTime();
  ranOnce_ = true;
}

void AnimOvlAR::EngRun() {
  const int count = FrameCount();
  const double next = progress_ + fps_ * GetElapsedTime() / count;
  progress_ = next >= 0 ? std::min(next, 1.0) : 0.0;  // a rate that is no number stays at 0
  // At progress 1 this asks for one frame past the last, and SetFrame clamps it back.
  SetFrame(EffectiveFirst() + static_cast<int>(std::trunc(count * progress_)));
  // The end may come up to 0.001 early. The negated test also keeps the play going when endTime_
  // is infinite or not a number.
  if (!(endTime_ - 0.001 < GetParentTime())) return;
  ++playsDone_;
  // With loop_ at 3, the first two plays start over and the third goes on to pause or finish.
  if (playsDone_ < loop_ || loop_ == kEndlessPlays) {
    progress_ = 0;
    SetFrame(EffectiveFirst());
    UpdateEndTime();
  } else if (pauseOnLastFrame_) {
    SetPaused(true);
  } else {
    Done();
  }
}

void AnimOvlAR::EngRender() const {
  if (visible_) picture_.Draw(drawSource_, onScreen_, GetTransform(), modColor_);
}

// An object that is done or has not run yet has no end time to drop. OnPause is called only if the
// object itself is paused and has a script state.
void AnimOvlAR::EngPause() {
  if (IsDone() || !ranOnce_) return;
  endTime_ = 0;
  if (GetLocalPaused() && GetScriptState()) CallOverride("OnPause", 0, 0);
}

// Since progress_ stood still during the pause, the time spent paused is added to the end.
void AnimOvlAR::EngResume() {
  if (!IsDone() && ranOnce_) UpdateEndTime();
}

bool AnimOvlAR::EngReset(lua_State*) {
  SetFrame(EffectiveFirst());
  SetPaused(false);
  ranOnce_ = false;
  return true;
}

// Scripts read the values in effect: firstFrame and lastFrame are the effective ones, and source
// is the rectangle being drawn, even if none was set. The sources table is built anew on each
// read, so replacing an entry changes nothing until the table is assigned back.
int AnimOvlAR::EngGetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "onScreen") return Lua::Rect::Push(L, onScreen_);
  if (name == "sources") {
    lua_createtable(L, static_cast<int>(sources_.size()), 0);
    for (size_t i = 0; i < sources_.size(); ++i) Lua::SetIndexRect(L, static_cast<int>(i + 1), sources_[i]);
    return 1;
  }
  if (name == "source") return Lua::Rect::Push(L, drawSource_);
  if (name == "ovl") return Lua::PushString(L, picture_.Name());
  if (name == "transform") return Lua::Matrix::Push(L, GetLocalTransform());
  if (name == "modColor") return Lua::PushColorValue(L, modColor_);
  if (name == "paused") return Lua::PushBool(L, GetLocalPaused());
  if (name == "pauseOnLastFrame") return Lua::PushBool(L, pauseOnLastFrame_);
  if (name == "visible") return Lua::PushBool(L, visible_);
  if (name == "frame") return Lua::PushInteger(L, frame_);
  if (name == "endTime") return Lua::PushNumber(L, endTime_);
  if (name == "firstFrame") return Lua::PushInteger(L, EffectiveFirst());
  if (name == "lastFrame") return Lua::PushInteger(L, EffectiveLast());
  if (name == "frames") return Lua::PushInteger(L, FrameCount());
  if (name == "fps") return Lua::PushNumber(L, fps_);
  return 0;
}

// The new value is at index 3. Keys without a branch here, among them firstFrame, lastFrame and
// endTime, which can be read, answer -1.
int AnimOvlAR::EngSetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "onScreen") {
    onScreen_ = Lua::CheckDrawnRectValue(L, 3, "onScreen");
  } else if (name == "sources") {
    LoadSources(L, 3);
  } else if (name == "source") {
    source_ = Lua::CheckDrawnRectValue(L, 3, "source");
    // The frame has not changed, so the shift is zero: a source that is not empty is drawn as
    // given and moves only with later frames.
    UpdateSource();
  } else if (name == "ovl") {
    picture_.Change(Lua::CheckString(L, 3), "", Scene::ScriptedContext::DescribeCaller(L));
  } else if (name == "pauseOnLastFrame") {
    pauseOnLastFrame_ = Lua::CheckBool(L, 3);
  } else if (name == "visible") {
    visible_ = Lua::CheckBool(L, 3);
  } else if (name == "frame") {
    SetFrame(Lua::CheckInteger(L, 3));
    // Without this the next EngRun would work from the old progress and jump back to the frame it
    // stands for.
    UpdateProgress();
    UpdateEndTime();
  } else if (name == "fps") {
    fps_ = luaL_checknumber(L, 3);
    UpdateEndTime();
  } else if (name == "transform") {
    SetTransform(Lua::Matrix::Check(L, 3));
  } else if (name == "modColor") {
    modColor_ = Lua::CheckColorValue(L, 3);
  } else {
    return -1;
  }
  return 0;
}
