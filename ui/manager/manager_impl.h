#pragma once
// The root of the UI library: it owns every panel and routes actions to them
// in creation order, keeps the names of the controls whose script callbacks
// are running, creates and destroys panels' objects by name, records the
// panels' shown and enabled state for a saved game, and owns the renderer
// and resource cache that follow the drawing device. The engine derives its
// UI manager from it and supplies the parent handler of a script state's
// panels, the design size and what happens when the mouse is over a panel.
//
// Panel callbacks may send actions and create or destroy objects while an
// action walks the panels: a removed panel leaves the list and the handler
// tree at once and is deleted once the outermost walk or handler dispatch is
// over (EventHandler::DeleteWhenSafe).

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/rect.h"
#include "platform/text/font.h"
#include "qvui/actions/can_take_action.h"
#include "qvui/manager/colors_init_entry.h"
#include "qvui/manager/fonts_init_entry.h"
#include "qvui/manager/managed_panel.h"
#include "qvui/manager/visible_map.h"
#include "qvui/render/renderer.h"

struct lua_State;

namespace UI {

class ManagerImpl : public CanTakeAction {
 public:
  // The design screen's size.
  struct Size {
    int32_t width = 0;
    int32_t height = 0;
  };

  // The renderer opens its fonts from `fonts`.
  explicit ManagerImpl(std::unique_ptr<platform::text::FontSystem> fonts);
  // Deletes every panel in order, then releases the device's resources.
  ~ManagerImpl() override;
  ManagerImpl(const ManagerImpl&) = delete;
  ManagerImpl& operator=(const ManagerImpl&) = delete;

  // --- Device and resources (the renderer's answers) --------------------
  bool Init(Render::SpriteBackend& sprite, Render::TextureLoader* loader);
  bool OnLostDevice() { return renderer_.OnLostDevice(); }
  bool OnResetDevice() { return renderer_.OnResetDevice(); }
  bool OnDestroyDevice();
  bool Ready() const { return ready_; }
  // A game's font file for the faces asked for afterwards; a file added
  // before is not added again. False when it holds no face.
  bool AddFontFile(const std::string& path);
  // Fills the font and colour tables.
  void InitFonts(const FontsInitTable& fonts, const ColorsInitTable& colors) { renderer_.Init(fonts, colors); }
  // Rescales the scalable fonts of that name (every one for an empty name);
  // when any changed every visible panel lays itself out again.
  void SetFontSize(double scale, const std::string& name);
  DXRenderer& Renderer() { return renderer_; }

  // --- Actions -------------------------------------------------------------
  // Offers the action to each panel in creation order; true at the first
  // that takes it.
  bool TakeAction(const ActionContext& context) override;
  // Engine commands: cause engineCommand, sender "Engine", with a value
  // and/or a text, through the virtual TakeAction.
  bool TakeAction(Action::Type type, const char* victim, double value);
  bool TakeAction(Action::Type type, const char* victim, const char* text);
  bool TakeAction(Action::Type type, const char* victim, double value, const char* text);

  // The controls whose script callbacks run, innermost last.
  void PushSender(const std::string& name) { senders_.push_back(name); }
  void PopSender() {
    if (!senders_.empty()) senders_.pop_back();
  }
  // The innermost running control's name; empty outside any callback.
  std::string TopMessageSender() const { return senders_.empty() ? std::string() : senders_.back(); }

  // --- Panels and their objects (names compared without regard to case) -
  // Takes the panel, last in creation order, linked under the parent handler
  // of `L` (unlinked when there is none).
  ManagedPanel& AddPanel(std::unique_ptr<ManagedPanel> panel, lua_State* L);
  // Calls the creation function of the first panel named `panelName` with
  // (name, kind, text); its result as a boolean. With `front`, a created
  // control goes first in the panel's layout order.
  bool CreateObject(const char* name, const char* kind, const char* panelName, const char* text, bool front);
  // The first panel of that name, else the first control of that name.
  bool DestroyObject(const char* name);
  bool DestroyObjectOnPanel(const char* panelName, const char* controlName);
  // The panel whose handler part is `handler`.
  bool DestroyPanel(const EventHandler* handler);
  // Every panel deleted, every texture and font face released, then the
  // cursor told (setText to "Engine_Cursor" from "UI_Panel").
  void ResetUI();
  size_t PanelCount() const { return panels_.size(); }
  // The switch every tooltip of this UI shares: while on, no tooltip shows.
  bool& TooltipsPrevented() { return tooltipsPrevented_; }

  // --- Left to the engine ----------------------------------------------
  // The handler under which panels made by `L` are linked; null for none.
  virtual EventHandler* GetParentHandler(lua_State* L) = 0;
  // The state in which the panels and controls made in `L` run their
  // callbacks later: its scene's own state, which outlives any coroutine's
  // thread. By default `L` itself (a panel then keeps that thread alive).
  virtual lua_State* ScriptState(lua_State* L) { return L; }
  virtual Size GetDesignSize() const = 0;
  // A panel's mouse-move handling calls this while the mouse is inside it.
  virtual void NotifyMouseOverPanel() = 0;
  // A mistake in a panel's tables that the library gets over and a game's
  // maker should hear of (a control past its panel's edge, not drawn). The
  // library keeps no log: by default it goes nowhere.
  virtual void ReportPanelMistake(const std::string& /*message*/) {}

 protected:
  // Records the state of every saved panel's controls and then its own;
  // true when the map is not empty afterwards.
  bool SaveState(VisibleMap& map) const;
  // Deletes every panel in creation order. A derived manager calls it from
  // its destructor, so that panels going see it whole.
  void DeletePanels();
  // The panels' routing alone, without what a derived manager adds.
  bool TakePanelAction(const ActionContext& context);
  // A script error of a panel's creation function, already formatted. The
  // library keeps no log: by default it goes nowhere.
  virtual void ReportScriptError(const std::string& message);

 private:
  // The first panel whose name matches; null when none.
  ManagedPanel* FindPanel(const char* name) const;
  // Removes the panel at `index`: retired and unlinked now, deleted now or
  // after the outermost walk.
  void RemovePanel(size_t index);
  bool IsLive(const ManagedPanel* panel) const;

  std::unique_ptr<platform::text::FontSystem> fonts_;
  std::vector<std::string> fontFiles_;  // added to fonts_ already
  DXRenderer renderer_;
  std::vector<std::unique_ptr<ManagedPanel>> panels_;
  std::deque<std::string> senders_;
  bool ready_ = false;
  bool tooltipsPrevented_ = false;
};

}  // namespace UI
