#pragma once
// A panel: one named on-screen dialog that a script builds from tables. It
// joins the control container (QVDialog), its node in the handler tree, the
// receiver of actions addressed to it or its controls, and the dispatch of
// its controls' events to their "onEvent" callbacks and stored actions. Its
// background label comes first ("AddBg"), then the controls, which the panel
// owns and lays out; a tooltip follows the hovered control.
//
// A scroll panel's content scrolls vertically in whole steps of scrollPixels,
// driven by a named scroll bar and the mouse wheel.
//
// One file per role: panel.cpp (its life, its controls, drawing),
// panel_load.cpp (its tables), panel_events.cpp (events and actions),
// panel_input.cpp (input from the handler tree), panel_tooltip.cpp (the
// tooltip) and scroll_panel.cpp.
//
// Callbacks run inside the panel's dispatch and may destroy the control that
// fired, the panel itself, or other panels: a destroyed control is deleted
// when the panel's outermost dispatch returns, a destroyed panel when no
// dispatch runs any more (EventHandler::DeleteWhenSafe).

#include <lua.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qvui/actions/event.h"
#include "qvui/controls/control.h"
#include "qvui/dialog/dialog.h"
#include "qvui/handlers/event_handler.h"
#include "qvui/manager/managed_panel.h"
#include "qvui/panels/layout.h"

namespace UI {

class DialogHost;
class ManagerImpl;
class Panel;

// The control kinds a panel makes: its background label, its tooltip and the
// kinds its adders ("AddStatic", ...) create. The tooltip takes "setText"
// (sizing itself to the text) and "setValue" (the manager's switch that
// prevents tooltips).
struct PanelKinds {
  using Maker = std::unique_ptr<Control> (*)(Panel& panel);
  Maker background = nullptr;
  // Named after the panel: its name and "Tooltip".
  Maker tooltip = nullptr;
  // Adder method name -> kind, in the order the methods are installed.
  std::vector<std::pair<std::string, Maker>> adders;
};

class Panel : public QVDialog, public EventHandler, public ManagedPanel {
 public:
  static constexpr const char* kDefaultCursor = "MENU";
  // Tooltips show this long after the hovered control changed, and hide
  // again after the second delay.
  static constexpr double kTooltipShowDelay = 1.0;
  static constexpr double kTooltipHideDelay = 10.0;

  // Every callback of the panel and its controls runs in the manager's
  // script state for `L` (ManagerImpl::ScriptState).
  Panel(ManagerImpl& manager, DialogHost& host, std::shared_ptr<const PanelKinds> kinds, lua_State* L);
  ~Panel() override;

  // Reads the panel table on the stack top. Script misuse is thrown as
  // std::runtime_error with the script's message.
  virtual bool Load(lua_State* L);
  // "AddBg": the background label from the table at `index`.
  void AddBackground(lua_State* L, int index);
  // An adder: a control of that kind from the table at `index`, added with
  // relayout held back until it is in.
  void AddFromTable(PanelKinds::Maker maker, lua_State* L, int index);
  // Takes the control under the next identifier, lays it in the order and
  // fires its "load".
  virtual void AddControl(std::unique_ptr<Control> control);
  // The first control of that name (any case); false when none.
  virtual bool DestroyControl(const char* name);
  // The value and text an event of the panel itself reports.
  virtual bool GetBackgroundEventData(Event::Type event, double& value, std::string& text);

  // The dialog's event callback: runs "onEvent" and the stored actions of
  // the control (or, for the panel's own events, of the background).
  bool HandleEvent(Event::Type event, int32_t controlId, ControlBase* control);
  // Calls the control's "onEvent", then passes on its stored actions for
  // the event. True when the callback destroyed the control, else whether
  // any receiver took an action.
  bool FireEvent(Event::Type event, Control* control, const std::string& text, bool isDefault, double value);
  // The event on the background (with the panel's name) and every control.
  void FireEventOnAll(Event::Type event, double value);

  // ManagedPanel.
  bool TakeAction(const ActionContext& context) override;
  const std::string& Name() const override { return name_; }
  EventHandler& Handler() override { return *this; }
  bool DeleteControl(const char* name) override { return DestroyControl(name); }
  lua_State* PushCreateFunction() override;
  void MoveNewestControlToFront() override;
  void Layout() override { layout_.Relayout(); }
  bool IsVisible() const override { return GetVisible(); }
  bool Saves() const override { return save_; }
  void RecordState(VisibleMap& map) const override;
  void Retire() override;

  // Handler tree.
  void OnMouseMove(const platform::IntPoint& point, bool inViewport) override;
  bool ChangeCursor(const platform::IntPoint& point, bool inViewport, Lua::CursorIndex& cursor) override;
  bool OnLeftClick(const platform::IntPoint& point, bool inViewport) override;
  bool OnRightClick(const platform::IntPoint& point, bool inViewport) override;
  bool OnMouseScroll(const platform::IntPoint& point, bool inViewport, int delta) override;
  bool OnLButtonDown(const platform::IntPoint& point, bool inViewport) override;
  bool OnLButtonDoubleDown(const platform::IntPoint& point, bool inViewport) override;
  bool OnLButtonUp(const platform::IntPoint& point, bool inViewport) override;
  bool OnRButtonDown(const platform::IntPoint& point, bool inViewport) override;
  bool OnRButtonUp(const platform::IntPoint& point, bool inViewport) override;
  // These four override the dialog's too: the key-down latch is one.
  bool OnKeyDown(uint32_t key, intptr_t keyData) override;
  bool OnKey(uint32_t key, intptr_t keyData) override;
  bool OnKeyUp(uint32_t key, intptr_t keyData) override;
  bool OnChar(uint32_t key, intptr_t keyData) override;
  void Render() const override;
  void OnPaused() override {}
  void OnResumed() override {}

  // The dialog's: the panel lays out first.
  bool UpdateMouseOver() override;

  // The script object "QV.Panel" stores "createObject" (a function on the
  // stack top, popped).
  void SetCreateFunction(lua_State* L);
  // The serial under which the live registry knows this panel.
  uint64_t Serial() const { return serial_; }
  const PanelKinds& Kinds() const { return *kinds_; }
  lua_State* State() const { return state_; }
  ManagerImpl& Manager() const { return manager_; }
  LayoutDialog& GetLayoutDialog() { return layout_; }
  Control* GetBackgroundControl() const { return background_.get(); }
  Control* GetTooltip() const { return tooltip_.get(); }
  // The control with that identifier, null when none.
  Control* FindControl(int32_t id) const;
  const std::string& CursorName() const { return cursorName_; }
  int32_t GetInitialState() const { return initialState_; }
  bool Retired() const { return retired_; }

 protected:
  // The dialog's own forms of the input operations the handler tree's
  // override above (they take dialog-space points), and its AddControl.
  using QVDialog::AddControl;
  using QVDialog::OnLButtonDown;
  using QVDialog::OnLButtonUp;
  using QVDialog::OnMouseMove;
  using QVDialog::OnMouseScroll;
  using QVDialog::OnRButtonDown;
  using QVDialog::OnRButtonUp;

  // Whether the point (handler-tree space) lies in the panel's rectangle.
  bool Contains(const platform::IntPoint& point) const;
  // Clicks inside a visible panel that captures them are taken.
  bool Captures(const platform::IntPoint& point) const;
  // Holds deletions and counts the panel's dispatch while it lives.
  class Dispatch {
   public:
    explicit Dispatch(Panel& panel);
    ~Dispatch();
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

   private:
    DeletionHold hold_;
    Panel& panel_;
  };

  std::string name_;
  platform::IntRect rect_;
  std::string scrollBarName_;  // scroll panels

 private:
  static void Callback(QVDialog* dialog, Event::Type event, int32_t controlId, ControlBase* control, void* userData);
  bool Owns(const Control* control) const;
  // The renderer draws a control only when it lies wholly inside the panel:
  // one that sticks out is reported to the manager, naming `place`, where
  // the script added it.
  void ReportIfOutside(const Control& control, const std::string& place) const;
  // The hot control changed: its tooltip text is asked for, or the tooltip hides.
  void TrackTooltip();
  void RequestTooltipText(const Control& control);
  void HideTooltip();
  // Each frame: shows, places or hides the tooltip; true when it is drawn.
  bool UpdateTooltip();
  void ReleaseScripts();
  // Keeps the panel's state alive while the panel may call scripts in it,
  // when it is a coroutine's thread.
  void Anchor();

  std::unique_ptr<Control> tooltip_;
  std::unique_ptr<Control> background_;
  std::map<int32_t, std::unique_ptr<Control>> owned_;
  // Destroyed while the panel's dispatch ran; deleted when it returns.
  std::vector<std::unique_ptr<Control>> doomed_;
  int32_t dispatchDepth_ = 0;
  LayoutDialog layout_;
  int32_t initialState_ = 0;
  bool save_ = true;
  bool captureClicks_ = true;
  bool setCursor_ = true;
  std::string cursorName_ = kDefaultCursor;
  platform::IntPoint offset_;
  platform::IntRect border_;
  uint32_t colour_ = 0;
  bool hasCreateObject_ = false;
  bool anchored_ = false;  // the panel's table keeps its thread
  int32_t nextId_ = 1;
  bool leftClickLatch_ = false;
  bool leftClickResult_ = false;  // what the latched release answered first
  bool keyLatch_ = false;
  // Counts the events dispatched: a release that fired one is latched even
  // when nothing took it.
  uint64_t eventsFired_ = 0;
  bool tooltipSuppressed_ = false;
  double hoverStart_ = 0.0;
  ControlBase* hoverControl_ = nullptr;
  ManagerImpl& manager_;
  lua_State* state_;
  std::shared_ptr<const PanelKinds> kinds_;
  uint64_t serial_ = 0;
  bool retired_ = false;
};

class ScrollPanel final : public Panel {
 public:
  ScrollPanel(ManagerImpl& manager, DialogHost& host, std::shared_ptr<const PanelKinds> kinds, lua_State* L);

  // The panel's keys, then "scrollBarName" and "scrollPixels" (at least 1).
  bool Load(lua_State* L) override;
  bool GetBackgroundEventData(Event::Type event, double& value, std::string& text) override;
  // "setValue" to the panel scrolls it to the nearest whole step and tells
  // the scroll bar unless the scroll bar sent it.
  bool TakeAction(const ActionContext& context) override;
  bool OnMouseScroll(const platform::IntPoint& point, bool inViewport, int delta) override;

  // The offset a "setValue" of `value` scrolls to: the nearest multiple of
  // scrollPixels, halves rounded up.
  static int32_t RoundOffset(double value, int32_t scrollPixels);
  int32_t ScrollPixels() const { return scrollPixels_; }

 private:
  int32_t scrollPixels_ = 1;
};

}  // namespace UI
