/*
 * Makes part of the view a hot spot that, once fired, sets flags, may ask for another scene and is
 * done. The area is a rectangle, a reference picture, or a picture mapped through two rectangles,
 * and AreaChanged boils these down to hitMode_. Mouse moves go through the inverse transform and
 * are tested by that mode to keep mouseOver_, which the cursor, click and button handlers use
 * without testing their own point. So the mode and the inverse must be renewed whenever the area
 * or the transform changes. With no area at all, the object fires as soon as it runs.
 */
#include "scene/objects/nav_logic_ar.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "base/errors.h"
#include "base/names.h"
#include "platform/math/vector_transform.h"
#include "platform/os/text.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_color.h"
#include "qvui/values/lua_rect.h"
#include "scene/ref_file.h"
#include "scene/scripted_context.h"
#include "scene/stack.h"
#include "scene/values/cursor_index_value.h"
#include "scene/values/matrix.h"
#include "script/script_state.h"

using platform::IntRect;

namespace {

constexpr RefFile::Addressing kAddressing = RefFile::Addressing::Clamp;

// An inverted rectangle, with right left of left, counts as empty too.
bool IsRectEmpty(const IntRect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// Rounded half up, then truncated toward zero.
int32_t Round(float value) { return Lua::NumberToInt(static_cast<lua_Number>(value) + 0.5); }

std::string Describe(const IntRect& r) {
  // Widened before subtracting: script corners such as -2000000000 and 2000000000 are further
  // apart than an int32_t can hold.
  return Format("%i, %i, %i, %i - %lldx%lld", r.left, r.top, r.right, r.bottom,
                static_cast<long long>(int64_t{r.right} - r.left), static_cast<long long>(int64_t{r.bottom} - r.top));
}

bool SameSize(const IntRect& a, const IntRect& b) {
  return int64_t{a.right} - a.left == int64_t{b.right} - b.left &&
         int64_t{a.bottom} - a.top == int64_t{b.bottom} - b.top;
}

// The reference-picture cache the application lends to the scene; null: none.
RefFile::Cache* RefCacheOf(const Scene::ScriptedContext& context) {
  const auto& source = context.GetHost().refCache;
  // The cache is asked for anew at each use and not kept by the object.
  return source ? source() : nullptr;
}

}  // namespace

// The inverse is worked out at once, so that inverse_ and invertible_ fit the initial transform
// before any mouse move.
NavLogicAR::NavLogicAR(Scene::ScriptedContext& context) : AR(kMetatable, context), context_(context) {
  UpdateInverse();
}

NavLogicAR::~NavLogicAR() { RefFile::Release(RefCacheOf(context_), ref_); }

// ---- firing ------------------------------------------------------------------------

void NavLogicAR::Trigger() {
  // Flags go first, so whatever the scene request sets going finds them changed. Done comes last
  // and does not depend on a scene: a hot spot may exist just to set flags.
  const Scene::ContextHost& host = context_.GetHost();
  for (const auto& [flag, value] : flags_)
    if (host.setFlag) host.setFlag(flag, value);
  if (!scene_.empty()) {
    auto request = std::make_unique<SceneRequest>(scene_, frame_, "a hot spot of " + madeBy_);
    // With a stream named, the stack passes the request to that stream; otherwise it goes to the
    // object's own.
    if (!stream_.empty()) context_.GetStream().GetStack().ChangeScene(stream_, std::move(request));
    else context_.GetStream().RequestScene(std::move(request));
  }
  Done();
}

void NavLogicAR::EngRun() {
  // Mode 0 means there is nothing to hit, so no mouse event could ever fire the object.
  if (hitMode_ == 0) Trigger();
}

// ---- the area ------------------------------------------------------------------------

void NavLogicAR::AreaChanged() {
  // Without a picture only onScreen counts, and emptying it gives 0, which makes EngRun fire. With
  // a picture the opaque bit is always there; a reference colour adds the colour bit, and one
  // non-empty rectangle is enough for the mapped bit.
  if (!ref_) hitMode_ = IsRectEmpty(onScreen_) ? 0 : kHitRect;
  else hitMode_ = (hasRefColor_ ? kHitOpaque | kHitColor : kHitOpaque) |
                  (IsRectEmpty(source_) && IsRectEmpty(onScreen_) ? 0 : kHitMapped);
  ForgetLastMouse();
}

// A transform that flattens the area has no inverse; invertible_ is then false and EngOnMouseMove
// finds no hit.
void NavLogicAR::UpdateInverse() { inverse_ = platform::MatrixInverse(GetTransform(), &invertible_); }

void NavLogicAR::EngOnTransform() {
  UpdateInverse();
  AreaChanged();
}

// The old picture is released even if the new name is the same, and ref_ is replaced on both
// paths, so the released pointer is not kept. An empty name leaves no picture. Callers must run
// AreaChanged afterwards, because hitMode_ depends on ref_.
void NavLogicAR::SetPicture(const std::string& name) {
  RefFile::Cache* cache = RefCacheOf(context_);
  RefFile::Release(cache, ref_);
  ref_ = name.empty() ? nullptr : RefFile::Get(cache, Lua::State::GetConfig().archive, name, "");
}

// The result says whether the point could be judged, and hit carries the verdict. False comes back
// only for a point outside onScreen in mapped mode. ref_ must not be null, which the picture modes
// guarantee.
bool NavLogicAR::HitsPicture(int32_t x, int32_t y, bool& hit) const {
  hit = false;
  // A picture that could not be loaded has warned already; it has nothing to hit.
  if (ref_->IsEmpty()) return true;
  int64_t pictureX = x, pictureY = y;
  // Mapping only shifts and does not scale, so both rectangles need one size. Giving just one of
  // them also sets the mapped bit and ends in the fatal error below.
  if (hitMode_ & kHitMapped) {
    // These content errors name only their text, as the module of the report.
    if (!SameSize(onScreen_, source_))
      FatalError(Format("Ref onScreen (%s) and source (%s) have different dimensions", Describe(onScreen_).c_str(),
                        Describe(source_).c_str())
                     .c_str(),
                 nullptr);
    if (!Lua::Rect::ContainsPoint(onScreen_, x, y)) return false;
    // With onScreen starting at x 100 and source at 20, the point 110 is picture column 30.
    pictureX += int64_t{source_.left} - onScreen_.left;
    pictureY += int64_t{source_.top} - onScreen_.top;
  } else if (const auto& viewportRect = context_.GetHost().viewportRect) {
    // Unmapped, a point serves directly as a picture position, so the picture has to be as large
    // as the viewport. A host that gives no viewport skips this check.
    const IntRect viewport = viewportRect();
    if (ref_->Width() != viewport.Width() || ref_->Height() != viewport.Height())
      FatalError(Format("Ref (%ix%i) and Viewport (%ix%i) have different dimensions", ref_->Width(), ref_->Height(),
                        viewport.Width(), viewport.Height())
                     .c_str(),
                 nullptr);
  }
  hit = (hitMode_ & kHitColor) ? ref_->IsColorAt(kAddressing, pictureX, pictureY, refColor_)
                                : ref_->IsOpaqueAt(kAddressing, pictureX, pictureY);
  return true;
}

// ---- input -----------------------------------------------------------------------------

void NavLogicAR::EngOnMouseMove(const platform::IntPoint& point, bool inViewport) {
  // Stays false when there is no area or no inverse, so mouseOver_ is cleared in those cases.
  bool hit = false;
  if (hitMode_ != 0 && invertible_) {
    // The mouse is in the view's points and the area in the object's own, hence the inverse.
    const platform::Vec3 at = platform::Vec3TransformCoord(
        {static_cast<float>(point.x), static_cast<float>(point.y), 0.0f}, inverse_);
    const int32_t x = Round(at.x), y = Round(at.y);
    // A plain rectangle can be hit outside the viewport; a picture cannot.
    if (hitMode_ == kHitRect) {
      hit = Lua::Rect::ContainsPoint(onScreen_, x, y);
    } else if (inViewport && !HitsPicture(x, y, hit)) {
      mouseOver_ = false;
      return;
    }
  }
  const bool before = mouseOver_;
  mouseOver_ = hit;
  // With the button held, leaving the area calls OnUp and coming back calls OnDown. down_ stays
  // set throughout, so a release back over the area still fires.
  if (!down_) return;
  if (hit && !before) CallHook("OnDown");
  else if (before && !hit) CallHook("OnUp");
}

bool NavLogicAR::EngChangeCursor(const platform::IntPoint&, bool, Lua::CursorIndex& cursor) {
  // On false, cursor is left as the caller passed it.
  if (!mouseOver_ || cursor_.name.empty()) return false;
  cursor = cursor_;
  return true;
}

void NavLogicAR::Press() {
  if (!mouseOver_ || mouseMode_ != MouseMode::OnDownAndUp) return;
  // The hook runs before down_ is set, so a script that reads down inside this OnDown gets false.
  CallHook("OnDown");
  down_ = true;
}

void NavLogicAR::Release() {
  // Firing needs the press and the release both over the area. down_ is cleared either way, and
  // before Trigger, so a press dragged off and let go is forgotten.
  const bool fire = mouseOver_ && mouseMode_ == MouseMode::OnDownAndUp && down_;
  down_ = false;
  if (fire) Trigger();
}

bool NavLogicAR::EngOnLeftClick(const platform::IntPoint&, bool) {
  // rightClick_ picks the button: this handler and the right one test it in opposite ways, so just
  // one of them can fire. True is returned only when it did.
  if (rightClick_ || !mouseOver_ || mouseMode_ != MouseMode::OnClick) return false;
  Trigger();
  return true;
}

bool NavLogicAR::EngOnRightClick(const platform::IntPoint&, bool) {
  if (!rightClick_ || !mouseOver_ || mouseMode_ != MouseMode::OnClick) return false;
  Trigger();
  return true;
}

void NavLogicAR::EngOnLeftDown(const platform::IntPoint&, bool) {
  if (!rightClick_) Press();
}

void NavLogicAR::EngOnLeftUp(const platform::IntPoint&, bool) {
  if (!rightClick_) Release();
}

void NavLogicAR::EngOnRightDown(const platform::IntPoint&, bool) {
  if (rightClick_) Press();
}

void NavLogicAR::EngOnRightUp(const platform::IntPoint&, bool) {
  if (rightClick_) Release();
}

void NavLogicAR::CallHook(const char* name) {
  if (GetScriptState()) CallOverride(name, 0, 0);
}

bool NavLogicAR::EngReset(lua_State*) {
  ForgetLastMouse();
  mouseOver_ = false;
  // A press under way is dropped, so its release no longer fires. Area, flags and target scene are
  // kept.
  down_ = false;
  return true;
}

// ---- script fields -----------------------------------------------------------------------

int NavLogicAR::EngGetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "scene") return Lua::PushString(L, scene_);
  if (name == "stream") return Lua::PushString(L, stream_);
  if (name == "frame") return Lua::PushInteger(L, frame_);
  if (name == "onScreen") return Lua::Rect::Push(L, onScreen_);
  if (name == "source") return Lua::Rect::Push(L, source_);
  if (name == "transform") return Lua::Matrix::Push(L, GetLocalTransform());
  if (name == "mouseOver") return Lua::PushBool(L, mouseOver_);
  if (name == "down") return Lua::PushBool(L, down_);
  if (name == "rightClick") return Lua::PushBool(L, rightClick_);
  if (name == "refColor") return hasRefColor_ ? Lua::Color::Push(L, refColor_) : Lua::PushNil(L);
  return 0;
}

int NavLogicAR::EngSetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "scene") {
    scene_ = lua_isnil(L, 3) ? std::string() : Lua::CheckString(L, 3);
    // Taken again on each write, so the scene request names the script line that last chose the
    // scene, not the one that created the object.
    madeBy_ = Scene::ScriptedContext::DescribeCaller(L);
  } else if (name == "stream") {
    stream_ = Lua::CheckString(L, 3);
  } else if (name == "cursor") {
    cursor_ = Lua::CursorIndexValue::Check(L, 3);
  } else if (name == "frame") {
    frame_ = Lua::CheckInteger(L, 3);
  } else if (name == "rightClick") {
    rightClick_ = Lua::CheckBool(L, 3);
  } else if (name == "transform") {
    SetTransform(Lua::Matrix::Check(L, 3));
  } else if (name == "onScreen" || name == "source") {
    (name == "onScreen" ? onScreen_ : source_) = Lua::Rect::Check(L, 3);
    // Must come before the report, which reads hitMode_.
    AreaChanged();
    ReportIfOutOfReach(L);
  } else if (name == "ref") {
    SetPicture(lua_isnil(L, 3) ? std::string() : Lua::CheckString(L, 3));
    AreaChanged();
  } else if (name == "refColor") {
    hasRefColor_ = !lua_isnil(L, 3);
    if (hasRefColor_) refColor_ = Lua::Color::Check(L, 3);
    AreaChanged();
  } else {
    return -1;
  }
  return 0;
}

void NavLogicAR::EngLoad(lua_State* L) {
  madeBy_ = Scene::ScriptedContext::DescribeCaller(L);
  Lua::GetStringField(L, "scene", scene_, 1);
  lua_getfield(L, 1, "cursor");
  if (!lua_isnil(L, -1)) cursor_ = Lua::CursorIndexValue::Check(L, lua_gettop(L));
  lua_pop(L, 1);
  Lua::GetIntegerField(L, "frame", frame_, 1);
  Lua::GetStringField(L, "stream", stream_, 1);

  // Leaving onScreen out is allowed. Given but empty it is fatal: without a picture it would count
  // as no area, and the object would fire at once.
  if (Lua::GetRectField(L, "onScreen", onScreen_, 1) && IsRectEmpty(onScreen_))
    FatalError("NavLogicAR::EngLoad",
               Format("onScreen (%s) specified but it has no width or no height", Describe(onScreen_).c_str()));

  std::string picture;
  // refColor and source mean something only with a picture, so without ref they are not even read
  // here.
  if (Lua::GetStringField(L, "ref", picture, 1)) {
    SetPicture(picture);
    hasRefColor_ = Lua::GetColorField(L, "refColor", refColor_, 1);
    Lua::GetRectField(L, "source", source_, 1);
  }

  Lua::GetBoolField(L, "rightClick", rightClick_, 1);

  std::string mode;
  if (Lua::GetStringField(L, "mouseMode", mode, 1)) {
    if (platform::EqualsIgnoringAsciiCase(mode, "OnClick")) mouseMode_ = MouseMode::OnClick;
    else if (platform::EqualsIgnoringAsciiCase(mode, "OnDownAndUp")) mouseMode_ = MouseMode::OnDownAndUp;
    else Lua::RaiseError(L, Format("Mouse mode set to unrecognized value '%s'", mode.c_str()));
  }

  lua_getfield(L, 1, "transform");
  if (!lua_isnil(L, -1)) SetTransform(Lua::Matrix::Check(L, lua_gettop(L)));
  lua_pop(L, 1);
  UpdateInverse();

  ReadFlags(L);
  // Needs ref_, the colour and both rectangles in place, so it follows all the reads above.
  AreaChanged();
  ReportIfOutOfReach(L);
}

// Only reports; the object stays as it is. Nothing is said for UI streams, for a transform without
// an inverse, or when the host gives no screen rectangle or an empty one.
void NavLogicAR::ReportIfOutOfReach(lua_State* L) const {
  // Only a rectangle can be placed out of reach: a picture without one covers the view.
  if (!(hitMode_ & (kHitRect | kHitMapped)) || IsRectEmpty(onScreen_) || !invertible_ ||
      context_.GetStream().IsUI())
    return;
  const auto& reachOf = context_.GetHost().screenInViewport;
  if (!reachOf) return;
  const IntRect reach = reachOf();
  if (IsRectEmpty(reach)) return;
  // The area as the mouse's points see it: onScreen through the object's transform.
  const platform::Matrix& transform = GetTransform();
  float left = 0, top = 0, right = 0, bottom = 0;
  bool first = true;
  const IntRect& r = onScreen_;
  // The transform may turn or mirror the area, so all four corners go into an upright box around
  // it. For a turned area that box is larger than the area itself, so an area just off a corner of
  // the screen can go unreported.
  for (const auto& [x, y] : {std::pair{r.left, r.top}, std::pair{r.right, r.top}, std::pair{r.left, r.bottom},
                             std::pair{r.right, r.bottom}}) {
    const platform::Vec3 at =
        platform::Vec3TransformCoord({static_cast<float>(x), static_cast<float>(y), 0.0f}, transform);
    // The first corner sets the box; starting from the zeros would stretch it to the origin.
    left = first ? at.x : std::min(left, at.x);
    top = first ? at.y : std::min(top, at.y);
    right = first ? at.x : std::max(right, at.x);
    bottom = first ? at.y : std::max(bottom, at.y);
    first = false;
  }
  // The comparisons are strict, so touching is not overlapping: with the screen ending at 800, an
  // area that starts at 800 is reported.
  if (right > static_cast<float>(reach.left) && left < static_cast<float>(reach.right) &&
      bottom > static_cast<float>(reach.top) && top < static_cast<float>(reach.bottom))
    return;
  const std::string place = Lua::CallerPlace(L);
  ReportScriptMistake("AR", Format("AR:NavLogic%s%s at (%i, %i, %i, %i) lies wholly outside the screen, which "
                                   "runs from (%i, %i) to (%i, %i) in the view's points: no click reaches it",
                                   place.empty() ? "" : " at ", place.c_str(), onScreen_.left, onScreen_.top,
                                   onScreen_.right, onScreen_.bottom, reach.left, reach.top, reach.right,
                                   reach.bottom));
}

void NavLogicAR::ReadFlags(lua_State* L) {
  lua_getfield(L, 1, "flags");
  for (Lua::TableIterator it(L, -1, true); !it.Done(); it.Next()) {
    // Tested before ToString: Lua's own string conversion changes a number key in place, which
    // upsets a table traversal.
    if (lua_type(L, -2) != LUA_TSTRING) luaL_argerror(L, 1, "Every key of 'flags' must be a flag name");
    const std::string flag = Lua::ToString(L, -2);
    if (!lua_isboolean(L, -1))
      luaL_argerror(L, 1, Format("Flag '%s' must be set to true or false", flag.c_str()).c_str());
    // Keys are stored in capitals, so "Door" and "DOOR" share one entry and the one visited later
    // stays.
    flags_[MakeUpperCopy(flag)] = lua_toboolean(L, -1);
  }
}
