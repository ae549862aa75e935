// The scene stack as the root of input and drawing: the walks over the
// handler tree's Z list.
#include <cstddef>

#include "scene/stack.h"

namespace {

using UI::EventHandler;
using UI::HandlerSnapshot;

}  // namespace

// With a viewport set, the argument is ignored: the target reports its own mouse point. Without
// one the screen point passes through unchanged.
platform::IntPoint Stack::ViewportPoint(const platform::IntPoint& screenPoint) const {
  return viewport_ ? viewport_->MousePoint() : screenPoint;
}

template <typename Offer>
bool Stack::OfferPointEvent(const platform::IntPoint& screenPoint, Offer offer) {
  // Handlers below the UI root work in viewport coordinates.
  platform::IntPoint point = screenPoint;
  // The walk runs over a snapshot because an offer may unlink handlers, even the ones still to
  // come. Those entries then read null, so the check has to be made at each step.
  for (EventHandler* handler : HandlerSnapshot::FrontToBack()) {
    if (!handler) continue;
    // The switch comes before the offer, so the UI root itself already gets the viewport point.
    // What lies in front of it, up to capturing UI streams above Z 200, has been offered the
    // screen point by then.
    if (handler == &uiRoot_) point = ViewportPoint(screenPoint);
    if (offer(*handler, point)) return true;
  }
  return false;
}

template <typename Offer>
bool Stack::OfferKeyEvent(Offer offer) {
  // Keys carry no point, so the UI root needs no special case here. The order and the stop at the
  // first taker match OfferPointEvent.
  for (EventHandler* handler : HandlerSnapshot::FrontToBack())
    if (handler && offer(*handler)) return true;
  return false;
}

bool Stack::ChangeCursor(const platform::IntPoint& point, bool inViewport, Lua::CursorIndex& cursor, double& z) {
  EventHandler* answered = nullptr;
  // The lambda notes the handler before it returns true, since OfferPointEvent only tells that
  // somebody answered, not who.
  OfferPointEvent(point, [&](EventHandler& handler, const platform::IntPoint& at) {
    if (!handler.ChangeCursor(at, inViewport, cursor)) return false;
    answered = &handler;
    return true;
  });
  // Without an answer z keeps the caller's value.
  if (!answered) return false;
  z = answered->GetZ();
  return true;
}

bool Stack::ChangeCursor(const platform::IntPoint& point, bool inViewport, Lua::CursorIndex& cursor) {
  double z = 0.0;
  return ChangeCursor(point, inViewport, cursor, z);
}

void Stack::OnMouseMove(const platform::IntPoint& point, bool inViewport) {
  // One snapshot serves all three loops, so the indexes found in the first still name the same
  // handlers in the other two.
  const HandlerSnapshot handlers = HandlerSnapshot::BackToFront();
  // Entries read null once their handler is unlinked, also during the calls.
  auto at = [&](size_t i) { return handlers.begin()[static_cast<std::ptrdiff_t>(i)]; };
  const size_t count = handlers.size();
  // The viewport range is [viewportBegin, uiRootAt), the UI range [uiBegin,
  // count) without the cursor's root, which only draws. A handler that blocks
  // moves starts its range afresh, and nothing below it hears of them.
  size_t uiRootAt = count;
  size_t viewportBegin = 0;
  size_t uiBegin = count;
  for (size_t i = 0; i < count; ++i) {
    EventHandler* handler = at(i);
    if (!handler) continue;
    // The UI root is noted before its own block test. When it blocks, as it does while the stack
    // is paused, it therefore takes the else branch below: the whole UI range stays and the
    // viewport range becomes empty.
    if (handler == &uiRoot_) uiRootAt = uiBegin = i;
    if (!handler->BlocksMouseMove()) continue;
    // Example with six entries and the UI root at 3: a blocker at 2 gives the viewport range [2,
    // 3) and the UI range [3, 6). A blocker at 4 gives the UI range [4, 6) and the empty viewport
    // range [3, 3). The last blocker met, the one furthest in front, decides.
    if (uiRootAt == count) {
      viewportBegin = i;
    } else {
      uiBegin = i;
      viewportBegin = uiRootAt;
    }
  }
  for (size_t i = uiBegin; i < count; ++i) {
    // Read again from the snapshot, because an earlier OnMouseMove may have unlinked this handler
    // since the ranges were worked out.
    EventHandler* handler = at(i);
    if (handler && handler != &topRoot_) handler->OnMouseMove(point, inViewport);
  }
  const platform::IntPoint viewportPoint = ViewportPoint(point);
  for (size_t i = viewportBegin; i < uiRootAt; ++i)
    if (EventHandler* handler = at(i)) handler->OnMouseMove(viewportPoint, inViewport);
}

bool Stack::OnLeftClick(const platform::IntPoint& point, bool inViewport) {
  return OfferPointEvent(point,
                         [&](EventHandler& h, const platform::IntPoint& at) { return h.OnLeftClick(at, inViewport); });
}

bool Stack::OnRightClick(const platform::IntPoint& point, bool inViewport) {
  return OfferPointEvent(point,
                         [&](EventHandler& h, const platform::IntPoint& at) { return h.OnRightClick(at, inViewport); });
}

bool Stack::OnMouseScroll(const platform::IntPoint& point, bool inViewport, int delta) {
  // The offer still stops at the first taker; only its result is dropped.
  OfferPointEvent(
      point, [&](EventHandler& h, const platform::IntPoint& at) { return h.OnMouseScroll(at, inViewport, delta); });
  return true;
}

bool Stack::OnLButtonDown(const platform::IntPoint& point, bool inViewport) {
  OfferPointEvent(point,
                  [&](EventHandler& h, const platform::IntPoint& at) { return h.OnLButtonDown(at, inViewport); });
  return true;
}

bool Stack::OnLButtonDoubleDown(const platform::IntPoint& point, bool inViewport) {
  OfferPointEvent(point,
                  [&](EventHandler& h, const platform::IntPoint& at) { return h.OnLButtonDoubleDown(at, inViewport); });
  return true;
}

bool Stack::OnLButtonUp(const platform::IntPoint& point, bool inViewport) {
  OfferPointEvent(point, [&](EventHandler& h, const platform::IntPoint& at) { return h.OnLButtonUp(at, inViewport); });
  return true;
}

bool Stack::OnRButtonDown(const platform::IntPoint& point, bool inViewport) {
  OfferPointEvent(point,
                  [&](EventHandler& h, const platform::IntPoint& at) { return h.OnRButtonDown(at, inViewport); });
  return true;
}

bool Stack::OnRButtonUp(const platform::IntPoint& point, bool inViewport) {
  OfferPointEvent(point, [&](EventHandler& h, const platform::IntPoint& at) { return h.OnRButtonUp(at, inViewport); });
  return true;
}

bool Stack::OnKeyDown(uint32_t key, intptr_t keyData) {
  // Here too a taker ends the walk, though the caller can't tell. OnKey, in contrast, passes the
  // answer on.
  OfferKeyEvent([&](EventHandler& h) { return h.OnKeyDown(key, keyData); });
  return true;
}

bool Stack::OnKey(uint32_t key, intptr_t keyData) {
  return OfferKeyEvent([&](EventHandler& h) { return h.OnKey(key, keyData); });
}

bool Stack::OnKeyUp(uint32_t key, intptr_t keyData) {
  OfferKeyEvent([&](EventHandler& h) { return h.OnKeyUp(key, keyData); });
  return true;
}

bool Stack::OnChar(uint32_t key, intptr_t keyData) {
  OfferKeyEvent([&](EventHandler& h) { return h.OnChar(key, keyData); });
  return true;
}

// ---- drawing ----------------------------------------------------------------------

void Stack::RenderAll() const {
  // The cursor goes last even under capturing UI streams, which lie above
  // its root's Z.
  for (const EventHandler* handler : HandlerSnapshot::BackToFront())
    if (handler && handler != &topRoot_) handler->Render();
  // The loop skipped this root, so the cursor is drawn once and over everything else.
  topRoot_.Render();
}

void Stack::ViewportRoot::Render() const {
  // Without a viewport only the switch of target is left out; RenderAll still calls Render on the
  // scenes' handlers.
  if (stack_.viewport_) stack_.viewport_->BeginRender();
}

void Stack::UIRoot::Render() const {
  // The UI root's own transform, set through SetViewportTransform, is the letterbox the viewport
  // is composed with.
  if (stack_.viewport_) stack_.viewport_->EndRender(GetTransform());
}

void Stack::TopRoot::Render() const {
  if (stack_.cursor_) stack_.cursor_->Render();
}
