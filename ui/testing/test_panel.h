#pragma once
// A panel for tests of the UI manager: named controls with their loaded and
// current states, a creation function taken from a script state's global
// "createObject", and a log of what happened to it.

#include <lua.hpp>
#include <strings.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qvui/manager/managed_panel.h"

namespace UI::testing {

using UI::Action;
using UI::ActionContext;

class NullHandler : public UI::EventHandler {
 public:
  void OnPaused() override {}
  void OnResumed() override {}
};

// A map that keeps every record in order.
class RecordingMap final : public UI::VisibleMap {
 public:
  void Set(const char* name, Action::Type type) override { records.emplace_back(name, type); }
  int Size() const override { return static_cast<int>(records.size()); }
  bool IsEmpty() const override { return records.empty(); }
  std::vector<std::pair<std::string, Action::Type>> records;
};

struct Control {
  std::string name;
  int32_t initial = 0;
  bool visible = true, enabled = true;
};

// A panel with named controls that takes actions addressed to itself or to
// one of them, and logs what happens to it.
class TestPanel final : public UI::ManagedPanel {
 public:
  TestPanel(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  ~TestPanel() override { Note("deleted " + name_); }

  bool TakeAction(const ActionContext& context) override {
    if (onAction) onAction(context);
    if (strcasecmp(context.GetVictim(), name_.c_str()) == 0) return Took(context, own);
    for (Control& control : controls)
      if (strcasecmp(context.GetVictim(), control.name.c_str()) == 0) return Took(context, control);
    return false;
  }
  const std::string& Name() const override { return name_; }
  UI::EventHandler& Handler() override { return handler_; }
  bool DeleteControl(const char* name) override {
    for (auto it = controls.begin(); it != controls.end(); ++it) {
      if (strcasecmp(it->name.c_str(), name) == 0) {
        controls.erase(it);
        return true;
      }
    }
    return false;
  }
  lua_State* PushCreateFunction() override {
    if (!script) return nullptr;
    lua_getglobal(script, "createObject");
    if (lua_isfunction(script, -1)) return script;
    lua_pop(script, 1);
    return nullptr;
  }
  void MoveNewestControlToFront() override { Note("front " + name_); }
  void Layout() override { Note("layout " + name_); }
  bool IsVisible() const override { return visible; }
  bool Saves() const override { return saves; }
  void RecordState(UI::VisibleMap& map) const override {
    for (const Control& control : controls)
      UI::RecordVisibleState(map, control.name.c_str(), control.initial, control.visible, control.enabled);
    UI::RecordVisibleState(map, name_.c_str(), own.initial, own.visible, own.enabled);
  }

  std::vector<Control> controls;
  Control own;
  bool visible = true, saves = true;
  lua_State* script = nullptr;
  std::function<void(const ActionContext&)> onAction;

 private:
  // Shows, hides, enables and disables as a panel would.
  bool Took(const ActionContext& context, Control& target) {
    switch (context.GetType()) {
      case Action::Show: target.visible = true; break;
      case Action::Hide: target.visible = false; break;
      case Action::Enable: target.enabled = true; break;
      case Action::Disable: target.enabled = false; break;
      default: break;
    }
    Note(name_ + " took " + context.GetVictim());
    return true;
  }
  void Note(const std::string& line) {
    if (log_) log_->push_back(line);
  }

  std::string name_;
  std::vector<std::string>* log_;
  NullHandler handler_;
};
}  // namespace UI::testing
