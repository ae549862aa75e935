#pragma once
// The handler tree through which the program draws, takes input, keeps time
// and pauses. Each node has a local Z, transform, time and paused flag; the
// world values come down from its parent. Besides the tree, one process-wide
// list holds every handler that has a parent, sorted by world Z: renderers walk
// it back to front and input goes to it front to back.
//
// The tree does not own its nodes. Input, pause and transform callbacks may
// link, unlink and delete handlers: walks that call handlers use a
// HandlerSnapshot, and a handler deleted from inside a callback goes through
// EventHandler::DeleteWhenSafe so that the running callback's object outlives
// it.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/math/matrix.h"
#include "platform/os/point.h"
#include "qvui/handlers/cursor_index.h"

namespace UI {

class EventHandler;

// While any hold lives, EventHandler::DeleteWhenSafe unlinks at once and
// deletes when the last hold ends.
class DeletionHold {
 public:
  DeletionHold();
  ~DeletionHold();
  DeletionHold(const DeletionHold&) = delete;
  DeletionHold& operator=(const DeletionHold&) = delete;
};

// Handlers copied for a walk that calls them. An entry reads null once its
// handler has been unlinked or destroyed since the copy; handlers linked since
// are not in it. Holds deletions while it lives.
class HandlerSnapshot {
 public:
  // The Z list, lowest world Z first (drawing order).
  static HandlerSnapshot BackToFront();
  // The Z list, highest world Z first (input order).
  static HandlerSnapshot FrontToBack();

  ~HandlerSnapshot();
  HandlerSnapshot(const HandlerSnapshot&) = delete;
  HandlerSnapshot& operator=(const HandlerSnapshot&) = delete;

  std::vector<EventHandler*>::const_iterator begin() const { return handlers_.begin(); }
  std::vector<EventHandler*>::const_iterator end() const { return handlers_.end(); }
  std::size_t size() const { return handlers_.size(); }

 private:
  friend class EventHandler;
  explicit HandlerSnapshot(std::vector<EventHandler*> handlers);
  void Forget(const EventHandler* handler);

  DeletionHold hold_;  // first in, last out: pending deletions run after unregistering
  std::vector<EventHandler*> handlers_;
};

class EventHandler {
 public:
  using ZList = std::vector<EventHandler*>;

  EventHandler();
  // Unlinks the children (they stay alive as roots) and then itself.
  virtual ~EventHandler();
  EventHandler(const EventHandler&) = delete;
  EventHandler& operator=(const EventHandler&) = delete;

  // Input. `point` may be the dispatcher's own event point, which it can
  // change between handlers; `inViewport` tells whether the mouse lies in the
  // game viewport. A true result means taken: the dispatcher stops there.
  virtual bool BlocksMouseMove();
  virtual void OnMouseMove(const platform::IntPoint& point, bool inViewport);
  // Fills `cursor` when this handler chooses the cursor.
  virtual bool ChangeCursor(const platform::IntPoint& point, bool inViewport, Lua::CursorIndex& cursor);
  virtual bool OnLeftClick(const platform::IntPoint& point, bool inViewport);
  virtual bool OnRightClick(const platform::IntPoint& point, bool inViewport);
  virtual bool OnMouseScroll(const platform::IntPoint& point, bool inViewport, int delta);
  virtual bool OnLButtonDown(const platform::IntPoint& point, bool inViewport);
  virtual bool OnLButtonDoubleDown(const platform::IntPoint& point, bool inViewport);
  virtual bool OnLButtonUp(const platform::IntPoint& point, bool inViewport);
  virtual bool OnRButtonDown(const platform::IntPoint& point, bool inViewport);
  virtual bool OnRButtonUp(const platform::IntPoint& point, bool inViewport);
  // `key` is a virtual-key code or a code-page-1252 character; `keyData` the
  // message's repeat count and flags.
  virtual bool OnKeyDown(uint32_t key, intptr_t keyData);
  virtual bool OnKey(uint32_t key, intptr_t keyData);
  virtual bool OnKeyUp(uint32_t key, intptr_t keyData);
  virtual bool OnChar(uint32_t key, intptr_t keyData);
  virtual void Render() const;
  // Pausing runs bottom-up (children first), resuming top-down.
  virtual void OnPaused() = 0;
  virtual void OnResumed() = 0;
  // Called after the world transform changed.
  virtual void OnTransform();

  const double& GetLocalZ() const { return localZ_; }
  const double& GetZ() const { return z_; }
  // Transforms are D3DX-style: row vectors, world = local x parent's world.
  const platform::Matrix& GetLocalTransform() const { return localTransform_; }
  const platform::Matrix& GetTransform() const { return transform_; }
  const bool& GetLocalPaused() const { return localPaused_; }
  const bool& GetPaused() const { return paused_; }
  const double& GetLocalTime() const { return localTime_; }
  const double& GetElapsedTime() const { return elapsedTime_; }
  // The parent's world values; without a parent 0.0, identity, false, 0.0.
  const double& GetParentZ() const;
  const platform::Matrix& GetParentTransform() const;
  const bool& GetParentPaused() const;
  const double& GetParentTime() const;

  EventHandler* GetParent() const { return parent_; }
  const std::vector<EventHandler*>& GetChildren() const { return children_; }
  // The first child, or null.
  EventHandler* Front() const { return children_.empty() ? nullptr : children_.front(); }

  // Moves the subtree in the Z list; equal Z keeps the list's order. A value
  // that is not finite is ignored.
  void SetZ(double localZ);
  // SetZ with the value clamped to [-1.0, 8.9]; false when it had to clamp
  // (NaN changes nothing and gives false).
  bool RangeCheckZ(double localZ);
  // Nothing when the 64 bytes are unchanged.
  void SetTransform(const platform::Matrix& localTransform);
  void SetPaused(bool localPaused);
  // Advances this node and its subtree unless paused. The first step of a
  // new or reset node is 0.016 s whatever `seconds` is. A step that is not
  // positive and finite changes nothing.
  void AddTime(double seconds);
  // Local and elapsed time of the subtree back to 0.
  void ResetTime();

  // Links `child` as the last child of `parent` (unlinking it from a former
  // parent), brings its subtree's world values up to date and puts it in the
  // Z list after every handler of lower or equal world Z. False, changing
  // nothing, for a null argument or a link that would make a cycle.
  static bool CreateLink(EventHandler* parent, EventHandler* child);
  // Makes `child` a root again; nothing unless `parent` is its parent. The
  // child keeps its world values and its own children, which stay in the Z
  // list.
  static void DestroyLink(EventHandler* parent, EventHandler* child);

  // The live Z list: valid only while nothing links, unlinks or re-sorts.
  // Walks that call handlers take a HandlerSnapshot instead.
  static std::pair<ZList::const_iterator, ZList::const_iterator> BackToFrontZ();
  static std::pair<ZList::const_reverse_iterator, ZList::const_reverse_iterator> FrontToBackZ();

  // Deletes the handler now, or, while a DeletionHold lives (every walk and
  // tree update holds one), unlinks it and its children now and deletes it
  // when the last hold ends.
  static void DeleteWhenSafe(EventHandler* handler);

 private:
  static void Unlink(EventHandler* parent, EventHandler* child);
  void UpdateWorldZ();
  void UpdateWorldTransform();
  void UpdatePaused();

  double localZ_ = 0.0;
  double z_ = 0.0;
  platform::Matrix localTransform_;  // identity
  platform::Matrix transform_;       // identity
  bool localPaused_ = false;
  bool paused_ = false;
  double localTime_ = 0.0;
  double elapsedTime_ = 0.0;
  EventHandler* parent_ = nullptr;
  std::vector<EventHandler*> children_;
};

}  // namespace UI
