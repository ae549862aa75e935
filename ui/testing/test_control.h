/*
 * Stands in for both sides of a dialog under test. The host answers capture, key-state and
 * resource queries from public fields, so a test sets those before sending input and reads the
 * capture fields afterwards. The control turns each input or focus call into one text line in a
 * vector the test supplies, and its group name and checked state are plain fields too.
 */
#pragma once
// A dialog host and a control for tests of dialogs and the control base: the
// control logs what the dialog hands it and takes the mouse messages it is
// told to.

#include <string>
#include <vector>

#include "qvui/controls/control.h"
#include "qvui/dialog/dialog.h"
#include "qvui/dialog/dialog_host.h"

namespace UI::testing {

class FakeDialogHost final : public UI::DialogHost {
 public:
  bool CaptureMouse(bool capture) override {
    // Only taking the capture can be refused; a release goes through even with refuseCapture set.
    // A refusal returns before the counter, so captureCalls counts granted takes and releases
    // together: one take and one release give 2, with captured false.
    if (capture && refuseCapture) return false;
    captured = capture;
    ++captureCalls;
    return true;
  }
  bool ShiftHeld() const override { return shift; }
  bool ControlHeld() const override { return ctrl; }
  DXResourceCache* Resources() override { return resources; }
  platform::Clipboard* GetClipboard() override { return clipboard; }

  bool refuseCapture = false;
  bool captured = false;
  int captureCalls = 0;
  bool shift = false;
  bool ctrl = false;
  // Not owned. The fixtures point this at their renderer; it stays null for tests that need no
  // resources.
  DXResourceCache* resources = nullptr;
  platform::Clipboard* clipboard = nullptr;
};

class TestControl final : public UI::Control {
 public:
  TestControl(UI::QVDialog* dialog, std::vector<std::string>* log, int32_t typeCode = kButton)
      : Control(dialog, typeCode), log_(log) {}

  void Render(const platform::Matrix&, float) override {}
  UI::Event::Type GetDefaultEvent() const override { return defaultEvent; }
  bool Load(lua_State* L, int index) override { return LoadCommon(L, index); }

  bool HandleMouse(uint32_t message, int32_t x, int32_t y) override {
    // Logged before answering, so a message refused through takesMouse still leaves a line. A left
    // press at 10,20 on the control with id 3 reads "3 down 10,20".
    Note(Name(message) + " " + std::to_string(x) + "," + std::to_string(y));
    return takesMouse;
  }
  bool HandleMouseWheel(int32_t delta) override {
    Note("wheel " + std::to_string(delta));
    return true;
  }
  bool HandleKeyboard(uint32_t message, uint32_t key, int64_t) override {
    Note(Name(message) + " " + std::to_string(key));
    return true;
  }
  bool HandleChar(uint32_t character) override {
    Note("char " + std::to_string(character));
    return true;
  }
  void OnMouseEnter() override {
    // The base handler still runs, and the log line follows it.
    Control::OnMouseEnter();
    Note("enter");
  }
  void OnMouseLeave() override {
    Control::OnMouseLeave();
    Note("leave");
  }
  void OnFocusIn() override {
    Control::OnFocusIn();
    Note("focus in");
  }
  void OnFocusOut() override {
    Control::OnFocusOut();
    Note("focus out");
  }
  const std::string& GetGroupName() const override { return group; }
  bool GetChecked() const override { return checked; }
  // Sends no event and ignores who made the change, unlike TestCheckBox.
  void SetChecked(bool value, bool) override { checked = value; }

  // Places the control at (x, y) of its dialog, width by height.
  void Place(int32_t x, int32_t y, int32_t width, int32_t height) {
    SetLocation(x, y);
    SetSize(width, height);
  }
  void SetName(std::string name) { name_ = std::move(name); }

  bool takesMouse = true;
  UI::Event::Type defaultEvent = UI::Event::ButtonClicked;
  std::string group;
  bool checked = false;

 private:
  static std::string Name(uint32_t message) {
    switch (message) {
      case UI::Message::MouseMove: return "move";
      case UI::Message::LButtonDown: return "down";
      case UI::Message::LButtonUp: return "up";
      case UI::Message::LButtonDblClk: return "dblclk";
      case UI::Message::KeyDown: return "keydown";
      case UI::Message::KeyUp: return "keyup";
      default: return "message " + std::to_string(message);
    }
  }
  void Note(const std::string& line) {
    // The id in front lets several controls share one log. A null log turns logging off.
    if (log_) log_->push_back(std::to_string(GetId()) + " " + line);
  }

  std::vector<std::string>* log_;
};

}  // namespace UI::testing
