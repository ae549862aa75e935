/*
 * Keeps trees of handlers in which Z, transform, pause and time pass from parent to child, and one
 * process-wide list of the linked handlers sorted by world Z. A change to a node is pushed down
 * its subtree, and the list is sorted again when Z changes. Loops that run callbacks walk
 * snapshots, whose entries turn null when a handler is unlinked. Deletions requested through
 * DeleteWhenSafe wait while any DeletionHold lives.
 */
#include "qvui/handlers/event_handler.h"

#include <algorithm>
#include <cmath>

namespace UI {
namespace {

// Only RangeCheckZ applies these limits; SetZ accepts any finite value.
constexpr double kMinRangeZ = -1.0;
constexpr double kMaxRangeZ = 8.9;
// The step a new or reset node takes on its first AddTime.
constexpr double kFirstStep = 0.016;

// The parent getters return references, so the values for a handler without a parent need storage
// that outlasts the call.
const double kNoParentZ = 0.0;
const platform::Matrix kNoParentTransform;
const bool kNoParentPaused = false;
const double kNoParentTime = 0.0;

// Process-wide; never freed, so handlers that outlive static destruction can
// still unlink themselves.
struct TreeState {
  EventHandler::ZList zList;
  std::vector<HandlerSnapshot*> snapshots;
  std::vector<EventHandler*> pendingDeletes;
  int holds = 0;
};

TreeState& State() {
  static TreeState* state = new TreeState;
  return *state;
}

bool LowerZ(const EventHandler* a, const EventHandler* b) { return a->GetZ() < b->GetZ(); }

// The stable sort keeps handlers of equal Z in their present order, so moving one doesn't shuffle
// the others.
void SortZList() { std::stable_sort(State().zList.begin(), State().zList.end(), LowerZ); }

// The list is sorted, so the handler lies in the run of its own world Z.
EventHandler::ZList::iterator FindInZList(const EventHandler* handler) {
  EventHandler::ZList& list = State().zList;
  auto [first, last] = std::equal_range(list.begin(), list.end(), handler, LowerZ);
  auto it = std::find(first, last, handler);
  return it == last ? list.end() : it;
}

}  // namespace

DeletionHold::DeletionHold() { ++State().holds; }

DeletionHold::~DeletionHold() {
  TreeState& state = State();
  if (state.holds > 1) {
    --state.holds;
    return;
  }
  // Still holding while the waiting handlers go, so that deletions their
  // destructors ask for join this loop instead of recursing.
  while (!state.pendingDeletes.empty()) {
    // Taken out of the queue before the delete, because the destructor may itself add to or erase
    // from this vector.
    EventHandler* handler = state.pendingDeletes.front();
    state.pendingDeletes.erase(state.pendingDeletes.begin());
    delete handler;
  }
  state.holds = 0;
}

HandlerSnapshot::HandlerSnapshot(std::vector<EventHandler*> handlers) : handlers_(std::move(handlers)) {
  State().snapshots.push_back(this);
}

HandlerSnapshot::~HandlerSnapshot() { std::erase(State().snapshots, this); }

// The constructor registers the object's address. Returning the new object directly builds it in
// the caller's place, so that address stays right.
HandlerSnapshot HandlerSnapshot::BackToFront() { return HandlerSnapshot(State().zList); }

HandlerSnapshot HandlerSnapshot::FrontToBack() {
  const EventHandler::ZList& list = State().zList;
  return HandlerSnapshot(EventHandler::ZList(list.rbegin(), list.rend()));
}

// Entries are nulled, not erased, so a loop in progress keeps valid iterators; such loops have to
// skip nulls.
void HandlerSnapshot::Forget(const EventHandler* handler) {
  for (EventHandler*& entry : handlers_)
    if (entry == handler) entry = nullptr;
}

EventHandler::EventHandler() = default;

// Children are detached, not deleted. Each Unlink shortens the list, which ends the loop. Leaving
// the queue keeps a handler that is deleted directly from being deleted again later.
EventHandler::~EventHandler() {
  while (!children_.empty()) Unlink(this, children_.front());
  if (parent_) Unlink(parent_, this);
  std::erase(State().pendingDeletes, this);
}

bool EventHandler::BlocksMouseMove() { return false; }
void EventHandler::OnMouseMove(const platform::IntPoint&, bool) {}
bool EventHandler::ChangeCursor(const platform::IntPoint&, bool, Lua::CursorIndex&) { return false; }
bool EventHandler::OnLeftClick(const platform::IntPoint&, bool) { return false; }
bool EventHandler::OnRightClick(const platform::IntPoint&, bool) { return false; }
bool EventHandler::OnMouseScroll(const platform::IntPoint&, bool, int) { return false; }
bool EventHandler::OnLButtonDown(const platform::IntPoint&, bool) { return false; }
bool EventHandler::OnLButtonDoubleDown(const platform::IntPoint&, bool) { return false; }
bool EventHandler::OnLButtonUp(const platform::IntPoint&, bool) { return false; }
bool EventHandler::OnRButtonDown(const platform::IntPoint&, bool) { return false; }
bool EventHandler::OnRButtonUp(const platform::IntPoint&, bool) { return false; }
bool EventHandler::OnKeyDown(uint32_t, intptr_t) { return false; }
bool EventHandler::OnKey(uint32_t, intptr_t) { return false; }
bool EventHandler::OnKeyUp(uint32_t, intptr_t) { return false; }
bool EventHandler::OnChar(uint32_t, intptr_t) { return false; }
void EventHandler::Render() const {}
void EventHandler::OnTransform() {}

const double& EventHandler::GetParentZ() const { return parent_ ? parent_->z_ : kNoParentZ; }

const platform::Matrix& EventHandler::GetParentTransform() const {
  return parent_ ? parent_->transform_ : kNoParentTransform;
}

const bool& EventHandler::GetParentPaused() const { return parent_ ? parent_->paused_ : kNoParentPaused; }

const double& EventHandler::GetParentTime() const { return parent_ ? parent_->localTime_ : kNoParentTime; }

void EventHandler::SetZ(double localZ) {
  // NaN has no place in an ordering, so it must never reach the sorted list.
  if (!std::isfinite(localZ) || localZ == localZ_) return;
  localZ_ = localZ;
  UpdateWorldZ();
  SortZList();
}

// An out-of-range value is still applied, clamped: 10 sets 8.9 and returns false. NaN returns
// false and changes nothing.
bool EventHandler::RangeCheckZ(double localZ) {
  if (std::isnan(localZ)) return false;
  SetZ(std::clamp(localZ, kMinRangeZ, kMaxRangeZ));
  return localZ >= kMinRangeZ && localZ <= kMaxRangeZ;
}

void EventHandler::SetTransform(const platform::Matrix& localTransform) {
  if (platform::MatrixBytesEqual(localTransform, localTransform_)) return;
  localTransform_ = localTransform;
  UpdateWorldTransform();
}

void EventHandler::SetPaused(bool localPaused) {
  if (localPaused == localPaused_) return;
  localPaused_ = localPaused;
  UpdatePaused();
}

void EventHandler::AddTime(double seconds) {
  // Written as a negated comparison so that NaN is turned away too.
  if (!(seconds > 0.0) || !std::isfinite(seconds) || paused_) return;
  // A new node given 0.5 advances by 0.016, and its children get 0.016 as well; a second 0.5
  // brings it to 0.516.
  if (elapsedTime_ == 0.0 && localTime_ == 0.0) seconds = kFirstStep;
  elapsedTime_ = seconds;
  localTime_ += seconds;
  for (EventHandler* child : children_) child->AddTime(seconds);
}

void EventHandler::ResetTime() {
  localTime_ = 0.0;
  elapsedTime_ = 0.0;
  for (EventHandler* child : children_) child->ResetTime();
}

bool EventHandler::CreateLink(EventHandler* parent, EventHandler* child) {
  if (!parent || !child) return false;
  // The walk starts at the parent itself, so it refuses linking a handler to itself as well as
  // below its own descendant. A cycle would make the recursive updates endless.
  for (const EventHandler* p = parent; p; p = p->parent_)
    if (p == child) return false;

  // The callbacks below may ask for the child's deletion through DeleteWhenSafe; the hold keeps it
  // alive for the checks that follow them.
  DeletionHold hold;
  // Must come before the Z changes, since the old list entry is looked up by the Z it was sorted
  // with. Linking again to the same parent moves the child to the end of its children.
  if (child->parent_) Unlink(child->parent_, child);
  child->parent_ = parent;
  parent->children_.push_back(child);

  // The subtree's Z list entries move before any callback can look at the list.
  child->UpdateWorldZ();
  // The child itself is not in the list at this point, but its descendants are, and their Z has
  // just changed.
  if (!child->children_.empty()) SortZList();
  child->UpdateWorldTransform();
  child->UpdatePaused();

  // The callbacks above may have unlinked or moved the child already.
  if (child->parent_ == parent && FindInZList(child) == State().zList.end()) {
    ZList& list = State().zList;
    // A new handler goes after those of equal Z: with 1, 2, 2 in the list, another 2 is added at
    // the end.
    list.insert(std::upper_bound(list.begin(), list.end(), child, LowerZ), child);
  }
  return true;
}

void EventHandler::DestroyLink(EventHandler* parent, EventHandler* child) {
  if (parent && child && child->parent_ == parent) Unlink(parent, child);
}

// The child's descendants stay linked to it and stay in the Z list; only the child leaves the list
// and the snapshots.
void EventHandler::Unlink(EventHandler* parent, EventHandler* child) {
  child->parent_ = nullptr;
  std::erase(parent->children_, child);
  auto it = FindInZList(child);
  if (it != State().zList.end()) State().zList.erase(it);
  for (HandlerSnapshot* snapshot : State().snapshots) snapshot->Forget(child);
}

std::pair<EventHandler::ZList::const_iterator, EventHandler::ZList::const_iterator> EventHandler::BackToFrontZ() {
  const ZList& list = State().zList;
  return {list.cbegin(), list.cend()};
}

std::pair<EventHandler::ZList::const_reverse_iterator, EventHandler::ZList::const_reverse_iterator>
EventHandler::FrontToBackZ() {
  const ZList& list = State().zList;
  return {list.crbegin(), list.crend()};
}

// Under a hold the handler is cut from its tree at once, so walks no longer meet it, and only the
// delete itself waits.
void EventHandler::DeleteWhenSafe(EventHandler* handler) {
  if (!handler) return;
  TreeState& state = State();
  if (state.holds == 0) {
    delete handler;
    return;
  }
  while (!handler->children_.empty()) Unlink(handler, handler->children_.front());
  if (handler->parent_) Unlink(handler->parent_, handler);
  if (std::find(state.pendingDeletes.begin(), state.pendingDeletes.end(), handler) == state.pendingDeletes.end())
    state.pendingDeletes.push_back(handler);
}

// Leaves the list unsorted, so callers must sort it before the next lookup.
void EventHandler::UpdateWorldZ() {
  z_ = localZ_ + GetParentZ();
  for (EventHandler* child : children_) child->UpdateWorldZ();
}

void EventHandler::UpdateWorldTransform() {
  DeletionHold hold;
  // The parent's world transform must already be up to date, which is why the update runs from the
  // top down.
  transform_ = platform::MatrixMultiply(localTransform_, GetParentTransform());
  OnTransform();
  HandlerSnapshot children(children_);
  for (EventHandler* child : children)
    if (child) child->UpdateWorldTransform();
}

// Resuming tells a parent before its children, pausing tells the children first. The walk stops
// where the state doesn't change: a child paused on its own stays paused when its parent resumes.
void EventHandler::UpdatePaused() {
  DeletionHold hold;
  const bool was = paused_;
  const bool now = GetParentPaused() || localPaused_;
  paused_ = now;
  if (was && !now) OnResumed();
  if (was != now) {
    HandlerSnapshot children(children_);
    for (EventHandler* child : children)
      if (child) child->UpdatePaused();
  }
  if (!was && now) OnPaused();
}

}  // namespace UI
