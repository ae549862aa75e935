#include "state/cursor.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "base/errors.h"
#include "base/names.h"
#include "base/saturate.h"
#include "input/input_state.h"
#include "input/mouse_state.h"
#include "platform/gfx/geometry.h"
#include "render/d3d9.h"
#include "render/surface.h"
#include "render/viewport.h"
#include "scene/stack.h"
#include "scene/values/built_in_cursors.h"
#include "state/cursor_init.h"

namespace {

CursorEntry EntryOf(const CursorDefinition& definition) {
  return {definition.regSrc, definition.regActivePt, definition.hotSrc, definition.hotActivePt, definition.image,
          nullptr,           definition.overrideInv};
}

const CursorEntry* Find(const std::map<std::string, CursorEntry>& table, const std::string& name) {
  auto found = table.find(MakeUpperCopy(name));
  return found == table.end() ? nullptr : &found->second;
}

}  // namespace

CCursor::CCursor(Stack& stack, Viewport& viewport, MouseState& mouse, InputState& input, Cif& archive,
                 ActionTaker takeAction)
    : stack_(stack),
      viewport_(viewport),
      mouse_(mouse),
      input_(input),
      archive_(archive),
      takeAction_(std::move(takeAction)) {}

CCursor::~CCursor() = default;

void CCursor::Load(const Lua::CursorInit& init) {
  const std::pair<Lua::CursorIndex*, const char*> builtIns[] = {
      {&DefaultCursor, "Default cursor '%s' does not exist"},
      {&RightNodeCursor, "Right node cursor '%s' does not exist"},
      {&LeftNodeCursor, "Left node cursor '%s' does not exist"},
      {&UturnNodeCursor, "Uturn node cursor '%s' does not exist"},
  };
  DefaultCursor = {false, init.DefaultName()};
  RightNodeCursor = {false, init.RightNodeName()};
  LeftNodeCursor = {false, init.LeftNodeName()};
  UturnNodeCursor = {false, init.UturnNodeName()};
  for (const auto& [index, message] : builtIns)
    if (!init.SceneCursors().contains(MakeUpperCopy(index->name)))
      FatalError("CCursor::Load", Format(message, index->name.c_str()));
  for (const auto& [name, definition] : init.SceneCursors()) sceneCursors_[MakeUpperCopy(name)] = EntryOf(definition);
  for (const auto& [name, definition] : init.InventoryCursors())
    inventoryCursors_[MakeUpperCopy(name)] = EntryOf(definition);
  sceneCursor_ = DefaultCursor;
  UpdateRect();
  imagesLoaded_ = false;  // the new entries' pictures
}

// ---- the frame's input ------------------------------------------------------------

void CCursor::Update() { Deliver(true); }

void CCursor::Deliver(bool quickClicks) {
  if (!imagesLoaded_) LoadImages();
  mouse_.PollButtons(input_);
  mousePoint_ = mouse_.Point();
  viewport_.SetMousePoint(mousePoint_);
  inViewport_ = viewport_.MouseInside();
  viewportPoint_ = viewport_.MousePoint();
  // The stack hands the handlers below the UI the viewport's point itself.
  stack_.OnMouseMove(mousePoint_, inViewport_);

  Lua::CursorIndex answer = DefaultCursor;
  double z = 0.0;
  if (!stack_.ChangeCursor(mousePoint_, inViewport_, answer, z)) {
    SetUICursor({});
    // While a scene loads the last scene cursor stays.
    if (!stack_.IsAnySceneLoading()) SetCursor(DefaultCursor);
  } else if (z >= Stack::kUIRootZ) {
    SetUICursor(answer);
    SetCursor(DefaultCursor);
  } else {
    SetUICursor({});
    SetCursor(answer);
  }

  // A press released before the buttons were looked at was never seen held:
  // the handlers see it go down and come up round its click all the same, so
  // a control that acts on a press followed by a release (a button) takes a
  // quick click as it takes a slow one.
  const bool quickClick = quickClicks && mouse_.LeftLatch() == MouseLatch::Released && !lastLeftHeld_ &&
                          !input_.leftButtonHeld;
  if (quickClick) stack_.OnLButtonDown(mousePoint_, inViewport_);
  // Clicks before the button changes of the same frame.
  if (mouse_.TakeLeftClick()) stack_.OnLeftClick(mousePoint_, inViewport_);
  if (quickClick) stack_.OnLButtonUp(mousePoint_, inViewport_);
  if (mouse_.TakeRightClick()) stack_.OnRightClick(mousePoint_, inViewport_);
  ButtonTransitions();
  if (const int32_t notches = mouse_.TakeWheelNotches(); notches != 0)
    stack_.OnMouseScroll(mousePoint_, inViewport_, notches);
}

void CCursor::ButtonTransitions() {
  if (input_.leftButtonHeld != lastLeftHeld_) {
    lastLeftHeld_ = input_.leftButtonHeld;
    if (!lastLeftHeld_)
      stack_.OnLButtonUp(mousePoint_, inViewport_);
    else if (mouse_.LeftLatch() == MouseLatch::Pressed && mouse_.DoubleClick())
      stack_.OnLButtonDoubleDown(mousePoint_, inViewport_);
    else
      stack_.OnLButtonDown(mousePoint_, inViewport_);
  }
  if (input_.rightButtonHeld != lastRightHeld_) {
    lastRightHeld_ = input_.rightButtonHeld;
    if (lastRightHeld_)
      stack_.OnRButtonDown(mousePoint_, inViewport_);
    else
      stack_.OnRButtonUp(mousePoint_, inViewport_);
  }
}

void CCursor::UpdateFromMouse() {
  // Pressing one button forgets the other, so at most one is down. Releasing
  // only that one keeps its click: a release of the other would forget it.
  const bool left = mouse_.LeftLatch() == MouseLatch::Pressed;
  const bool right = mouse_.RightLatch() == MouseLatch::Pressed;
  if (!left && !right) return;
  mouse_.OnMove(kFarAway);
  if (left)
    mouse_.OnLeftUp();
  else
    mouse_.OnRightUp();
  // The release far away is only a click there: the press was not made there.
  Deliver(false);
}

void CCursor::LoadImages() {
  // Without a device (focus lost while the game boots) nothing is fetched:
  // the next frame tries again.
  bool all = true;
  for (auto* table : {&sceneCursors_, &inventoryCursors_})
    for (auto& [name, entry] : *table) {
      if (!entry.surface) entry.surface = Surface::Get(viewport_.Renderer().Surfaces(), archive_, entry.image, "");
      all = all && entry.surface;
    }
  imagesLoaded_ = all;
}

void CCursor::ReleaseImages() {
  for (auto* table : {&sceneCursors_, &inventoryCursors_})
    for (auto& [name, entry] : *table) Surface::Release(std::exchange(entry.surface, nullptr));
  imagesLoaded_ = false;
}

// ---- the three cursors ------------------------------------------------------------

const CursorEntry* CCursor::FindSceneEntry(const std::string& name) const { return Find(sceneCursors_, name); }

const CursorEntry* CCursor::FindInventoryEntry(const std::string& name) const { return Find(inventoryCursors_, name); }

bool CCursor::SetCursor(const Lua::CursorIndex& index) {
  if (!FindSceneEntry(index.name)) {
    ReportWarning("SetCursor", Format("Tried to change the cursor to %s, which is not valid.", index.name.c_str()));
    return false;
  }
  sceneCursor_ = index;
  UpdateRect();
  return true;
}

bool CCursor::SetUICursor(const Lua::CursorIndex& index) {
  if (index.name.empty()) {
    const bool hadOne = !uiCursor_.name.empty();
    uiCursor_ = {};
    if (hadOne) UpdateRect();
    return false;
  }
  if (!FindSceneEntry(index.name) && !FindInventoryEntry(index.name)) {
    ReportWarning("SetCursor", Format("Tried to change the UI cursor to %s, which is not valid.", index.name.c_str()));
    return false;
  }
  uiCursor_ = index;
  UpdateRect();
  return true;
}

void CCursor::ShowItemInPanel(const std::string& item) {
  if (takeAction_)
    takeAction_(
        UI::ActionContext(UI::Action(UI::Event::Default, UI::Action::SetImage, kInventoryPanel, kSenderName), item));
}

bool CCursor::SetItem(const Lua::CursorIndex& item) {
  if (item.name.empty()) return ClearItem();
  ShowItemInPanel(item.name);
  itemCursor_ = item;
  UpdateRect();
  return true;
}

bool CCursor::ClearItem() {
  ShowItemInPanel("");
  if (itemCursor_.name.empty()) return false;
  itemCursor_ = {};
  UpdateRect();
  return true;
}

void CCursor::Reset() {
  uiCursor_ = {};
  itemCursor_ = {};
  sceneCursor_ = DefaultCursor;
  UpdateRect();
}

// ---- the picture ------------------------------------------------------------------

CCursor::Shown CCursor::GetCurrentEntry() const {
  if (!uiCursor_.name.empty()) {
    const CursorEntry* entry = FindSceneEntry(uiCursor_.name);
    return {entry ? entry : FindInventoryEntry(uiCursor_.name), uiCursor_.hot};
  }
  const CursorEntry* scene = FindSceneEntry(sceneCursor_.name);
  if (itemCursor_.name.empty() || (scene && scene->overrideInv)) return {scene, sceneCursor_.hot};
  return {FindInventoryEntry(itemCursor_.name), itemCursor_.hot || sceneCursor_.hot};
}

void CCursor::UpdateRect() {
  const Shown shown = GetCurrentEntry();
  if (!shown.entry) {
    cursorRect_ = {};
    return;
  }
  const platform::IntRect& source = shown.hot ? shown.entry->hotSrc : shown.entry->regSrc;
  const platform::IntPoint& active = shown.hot ? shown.entry->hotActivePt : shown.entry->regActivePt;
  // Script rectangles and points may be anything: no step may overflow.
  const int64_t left = int64_t{mousePoint_.x} - active.x;
  const int64_t top = int64_t{mousePoint_.y} - active.y;
  cursorRect_ = {SaturateToInt32(left), SaturateToInt32(top), SaturateToInt32(left + (int64_t{source.right} - source.left)),
                 SaturateToInt32(top + (int64_t{source.bottom} - source.top))};
}

void CCursor::Render() {
  const Shown shown = GetCurrentEntry();
  if (!shown.entry || !shown.entry->surface) return;
  Surface& surface = *shown.entry->surface;
  const platform::IntRect& wanted = shown.hot ? shown.entry->hotSrc : shown.entry->regSrc;
  // Only the part of the picture the rectangle covers; the destination
  // moves with the part's corner.
  const platform::IntRect source = platform::gfx::IntersectRects(wanted, surface.FullRect());
  if (source.Width() <= 0 || source.Height() <= 0) return;
  const int64_t left = int64_t{cursorRect_.left} + (int64_t{source.left} - wanted.left);
  const int64_t top = int64_t{cursorRect_.top} + (int64_t{source.top} - wanted.top);
  const platform::IntRect dest{SaturateToInt32(left), SaturateToInt32(top), SaturateToInt32(left + source.Width()),
                               SaturateToInt32(top + source.Height())};
  if (dest.Width() != source.Width() || dest.Height() != source.Height()) return;  // beyond any screen
  surface.Render(dest, source, platform::Matrix(), 0xFFFFFFFF);
}

void CCursor::MoveTo(const platform::IntPoint& viewportPoint) {
  mouse_.SetCursorPosition(viewport_.ViewportToScreen(viewportPoint));
}
