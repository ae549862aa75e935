/*
 * Shows a scene's background movie or a captured still, and turns a movie of several frames as a
 * panorama. Input handlers record hover and key flags, a requested view or an earlier due time,
 * but never move the movie themselves. TurnDirection combines the flags, and EngRun requests the
 * neighbouring view once the interval since turnMark_ has passed. The view changes only in
 * SetView, which also restarts that interval. The facade picture and its user count live in the
 * host's shared part, so EngRunOnce and the destructor have to keep that count balanced.
 */
#include "scene/summary_ar.h"

#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "platform/window/virtual_keys.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_color.h"
#include "qvui/values/lua_rect.h"
#include "render/bink_movie.h"
#include "render/movie_processor.h"
#include "render/surface.h"
#include "scene/context_host.h"
#include "scene/scripted_context.h"
#include "scene/summary_shared.h"
#include "scene/values/built_in_cursors.h"
#include "scene/values/matrix.h"

namespace {

bool Inside(const platform::IntRect& rect, const platform::IntPoint& point) {
  return Lua::Rect::ContainsPoint(rect, point.x, point.y);
}

// Whether the point lies in one of the shared node rectangles; never
// without them.
bool InsideNode(const SummaryShared* shared, platform::IntRect SummaryShared::*node, const platform::IntPoint& point) {
  return shared && Inside(shared->*node, point);
}

// The viewport's picture as a surface of its own; null when there is none.
std::unique_ptr<Surface> CaptureFacade(const Scene::ContextHost& host) {
  std::optional<CapturedImage> image = host.captureViewport ? host.captureViewport() : std::nullopt;
  if (!image || !image->IsWhole()) return nullptr;
  // Sized in 32-bit pixels, so 800 by 600 gives room for 1,920,000 bytes. The image's byte data
  // must fit in that, as the copy below takes its full length.
  std::vector<uint32_t> pixels(size_t(image->width) * size_t(image->height));
  std::memcpy(pixels.data(), image->pixels.data(), image->pixels.size());
  return Surface::CreateFromPixels(host.surfaces ? host.surfaces() : nullptr, image->width, image->height,
                                   pixels.data(), false);
}

}  // namespace

// The host is kept by reference and used again in the destructor, so it must outlive this object.
SummaryAR::SummaryAR(UI::EventHandler& context, const Scene::ContextHost& host) : AR(kMetatable, context), host_(host) {
  SetZ(-1.0);
}

SummaryAR::~SummaryAR() {
  // The processor may be gone already at exit; its movies went with it.
  if (movie_)
    if (CMovieProcessor* movies = host_.movieProcessor ? host_.movieProcessor() : nullptr) movies->Remove(movie_);
  // The test of facadeUser_ comes before the decrement, so an object that never counted itself
  // cannot take away another's picture.
  if (SummaryShared* shared = Shared(); facadeUser_ && shared && --shared->facadeUsers == 0) shared->facade.reset();
}

SummaryShared* SummaryAR::Shared() const { return host_.summaryShared ? host_.summaryShared() : nullptr; }

// ---- views ----------------------------------------------------------------------------

int32_t SummaryAR::ViewCount() const { return movie_ ? movie_->GetRangeLength() : 0; }

void SummaryAR::SetView(int32_t n) {
  if (!movie_ || n < movie_->GetFirstFrame() || n > movie_->GetLastFrame()) return;
  turnMark_ = GetParentTime();
  // A mouse that rests on a node rectangle is judged again at the new view.
  ForgetLastMouse();
  // Setting both views together also cancels a request that was still waiting.
  currentView_ = requestedView_ = n;
  movie_->Seek(n);
  movie_->SetVisible(true);
}

bool SummaryAR::CanTurn(int32_t direction) const {
  if (!movie_ || !hasViews_) return false;
  if (wrap_) return true;
  // Without wrapping, a movie of 4 views refuses +1 at view 3 and -1 at view 0.
  return direction > 0 ? currentView_ < ViewCount() - 1 : currentView_ > 0;
}

int32_t SummaryAR::TurnDirection() const {
  // A held arrow key comes before the hover.
  const bool left = keyLeft_ || (!keyRight_ && hoverLeft_);
  const bool right = keyRight_ || (!keyLeft_ && hoverRight_);
  if (right && CanTurn(-1)) return -1;
  if (left && CanTurn(+1)) return +1;
  return 0;
}

void SummaryAR::TurnFlagsChanged(int32_t directionBefore) {
  const int32_t direction = TurnDirection();
  // A turn begun at 10.0 s is first due at 10.5 s. Going from hover to key on the same side keeps
  // the old mark, so the wait does not start over.
  if (direction != 0 && direction != directionBefore) turnMark_ = GetParentTime();
}

// ---- input ----------------------------------------------------------------------------

void SummaryAR::EngOnMouseMove(const platform::IntPoint& point, bool inViewport) {
  const int32_t before = TurnDirection();
  hoverLeft_ = hoverRight_ = false;
  if (hasViews_ && inViewport) {
    const SummaryShared* shared = Shared();
    // The flag is set only where a turn is possible, so an unwrapped panorama at its end ignores
    // the hover.
    if (InsideNode(shared, &SummaryShared::left, point) && CanTurn(+1)) hoverLeft_ = true;
    else if (InsideNode(shared, &SummaryShared::right, point) && CanTurn(-1)) hoverRight_ = true;
  }
  TurnFlagsChanged(before);
}

bool SummaryAR::EngChangeCursor(const platform::IntPoint& point, bool inViewport, Lua::CursorIndex& cursor) {
  // A held arrow key gives a direction too, so the turn cursor can show away from the node
  // rectangles.
  const int32_t direction = enableRotate_ ? TurnDirection() : 0;
  if (direction < 0) cursor = RightNodeCursor;
  else if (direction > 0) cursor = LeftNodeCursor;
  else if (hasViews_ && enableUturn_ && inViewport && InsideNode(Shared(), &SummaryShared::uturn, point))
    cursor = UturnNodeCursor;
  else return false;
  return true;
}

bool SummaryAR::EngOnLeftClick(const platform::IntPoint& point, bool inViewport) {
  if (!hasViews_ || !inViewport) return false;
  const SummaryShared* shared = Shared();
  if (enableRotate_ &&
      (InsideNode(shared, &SummaryShared::left, point) || InsideNode(shared, &SummaryShared::right, point))) {
    // The next step turns. Not the time less the interval: added back, that
    // may round above the time and miss the step.
    turnMark_ = -std::numeric_limits<double>::infinity();
    return true;
  }
  if (enableUturn_ && InsideNode(shared, &SummaryShared::uturn, point)) {
    const int64_t views = ViewCount();
    // Counted from the requested view, so a second click before the first is shown adds to it.
    // With 8 views, 6 becomes (6 + 4) % 8 = 2, and another click gives 6 again. Wrapping need not
    // be on. hasViews_ was tested above, which keeps the divisor from being zero.
    requestedView_ = int32_t((int64_t(requestedView_) + views / 2) % views);
    return true;
  }
  return false;
}

void SummaryAR::EngOnKeyDown(uint32_t key) {
  if (!movie_ || (key != platform::vk::kLeft && key != platform::vk::kRight)) return;
  const int32_t before = TurnDirection();
  // The key pressed last wins, and the other's flag is cleared.
  keyLeft_ = key == platform::vk::kLeft;
  keyRight_ = !keyLeft_;
  TurnFlagsChanged(before);
}

void SummaryAR::EngOnKeyUp(uint32_t key) {
  if (!movie_) return;
  const int32_t before = TurnDirection();
  // Clears just the released key's flag, so letting go of Left after Right took over does not stop
  // the turn to the right.
  if (key == platform::vk::kLeft) keyLeft_ = false;
  else if (key == platform::vk::kRight) keyRight_ = false;
  else return;
  TurnFlagsChanged(before);
}

// ---- steps and drawing ----------------------------------------------------------------

void SummaryAR::EngRun() {
  if (!movie_ || !enableRotate_) return;
  const int32_t direction = TurnDirection();
  if (direction == 0) return;
  const double now = GetParentTime();
  // With the mark at 10.0 s, a step at 10.3 s turns only while the right button is held. The mark
  // is not moved here; SetView does that when the view is shown.
  const bool due = now >= turnMark_ + kTurnInterval || (rightButtonHeld_ && now >= turnMark_ + kFastTurnInterval);
  if (!due) return;
  // The context shows the requested view at the start of the next frame.
  const int64_t views = ViewCount();
  // Counted from the shown view, so repeated steps before SetView ask for the same view instead of
  // running ahead. Adding views - 1 steps back without going negative: with 8 views, 0 becomes 7 %
  // 8 = 7, and forward from 7 gives 8 % 8 = 0.
  requestedView_ = int32_t((currentView_ + (direction < 0 ? views - 1 : 1)) % views);
}

void SummaryAR::EngRunOnce() {
  if (movie_) {
    CMovieProcessor* movies = host_.movieProcessor ? host_.movieProcessor() : nullptr;
    const uint32_t users = movies ? movies->GetUseCount(movie_) : 0;
    if (users > 1)
      FatalError("SummaryAR::EngRunOnce",
                 Format("Movie %s is referred to by %i AR's, but movies can only be referred to by one AR",
                        movie_->GetName().c_str(), int(users)));
  }
  SummaryShared* shared = Shared();
  if (facade_ && !facadeUser_ && shared) {
    // Counted even if the capture then yields no picture, so that the destructor's decrement
    // always has its match.
    facadeUser_ = true;
    ++shared->facadeUsers;
    // Taken before this scene drew anything: the previous scene's last frame.
    shared->facade = CaptureFacade(host_);
  }
}

void SummaryAR::EngRender() const {
  SummaryShared* shared = Shared();
  // With no picture to show, a facade Summary falls through to its movie.
  if (Surface* facade = facade_ && shared ? shared->facade.get() : nullptr) {
    facade->Render(facade->FullRect(), facade->FullRect(), GetTransform(), modColor_);
    return;
  }
  if (movie_) movie_->Render(modColor_, GetTransform());
}

// ---- script fields ----------------------------------------------------------------------

int SummaryAR::EngGetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "frame") return Lua::PushInteger(L, currentView_);
  if (name == "onScreen") {
    return movie_ ? Lua::Rect::Push(L, movie_->GetOnScreenRect()) : Lua::Rect::PushLTRB(L, 0, 0, 0, 0);
  }
  if (name == "transform") return Lua::Matrix::Push(L, GetLocalTransform());
  if (name == "modColor") return Lua::PushColorValue(L, modColor_);
  if (name == "enableRotate") return Lua::PushBool(L, enableRotate_);
  if (name == "enableUturn") return Lua::PushBool(L, enableUturn_);
  return 0;
}

int SummaryAR::EngSetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "onScreen") {
    // The value is checked even without a movie, and is then dropped.
    const platform::IntRect onScreen = Lua::CheckDrawnRectValue(L, 3, "onScreen");
    if (movie_) movie_->SetRects(nullptr, &onScreen);
  } else if (name == "transform") {
    SetTransform(Lua::Matrix::Check(L, 3));
  } else if (name == "modColor") {
    modColor_ = Lua::CheckColorValue(L, 3);
  } else if (name == "enableRotate") {
    enableRotate_ = Lua::CheckBool(L, 3);
  } else if (name == "enableUturn") {
    enableUturn_ = Lua::CheckBool(L, 3);
  } else {
    // Also reached for "frame", which scripts can read but not set here.
    return -1;
  }
  return 0;
}

void SummaryAR::EngLoad(lua_State* L) {
  if (!Lua::GetStringField(L, "env", environment_, 1)) Lua::RaiseError(L, "No environment specified");
  environmentPlace_ = Lua::CallerPlace(L);
  Lua::GetStringField(L, "bg", background_, 1);
  Lua::GetBoolField(L, "facade", facade_, 1);
  Lua::GetBoolField(L, "wrap", wrap_, 1);
  Lua::GetBoolField(L, "enableUturn", enableUturn_, 1);
  Lua::GetBoolField(L, "enableRotate", enableRotate_, 1);
  lua_getfield(L, 1, "transform");
  // An absent transform leaves the current one in place. The pop below balances the field pushed
  // above in either case.
  if (!lua_isnil(L, -1)) SetTransform(Lua::Matrix::Check(L, lua_gettop(L)));
  lua_pop(L, 1);
  Lua::GetColorField(L, "modColor", modColor_, 1);

  CMovieProcessor* movies = host_.movieProcessor ? host_.movieProcessor() : nullptr;
  // Without a movie hasViews_ stays false, so neither turns nor u-turns take place.
  if (background_.empty() || !movies) return;
  movie_ = movies->LoadMovie(background_, nullptr, nullptr, Scene::ScriptedContext::DescribeCaller(L));
  const platform::IntRect source = movie_->GetSourceRect();
  // The movie starts on screen at its source rectangle; a script can move it later through
  // "onScreen".
  movie_->SetRects(nullptr, &source);
  hasViews_ = movie_->GetRangeLength() > 1;
  // Shows view 0. A movie whose first frame is higher is left as it was loaded, since SetView
  // ignores views outside the range.
  SetView(currentView_);
}
