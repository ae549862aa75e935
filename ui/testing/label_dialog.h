#pragma once
// A dialog of real controls for tests of the label and button kinds: a
// renderer over a recording device with the font "UIFont" (16 high,
// letters 8 wide) and a picture 64 by 32 for any name, controls loaded from script tables and added in order
// (identifiers 1, 2, ...), mouse input through the dialog at dialog points,
// and a log of the events the dialog reports with the data their controls
// give: "checkboxChecked Lamp 1" (event, text, value), or the event alone
// when the control gives no data.

#include <lua.hpp>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "platform/text/fixed/fixed_font.h"
#include "qvui/controls/control.h"
#include "qvui/dialog/dialog.h"
#include "qvui/render/renderer.h"
#include "qvui/testing/recording_sprite_backend.h"
#include "qvui/testing/test_control.h"
#include "qvui/testing/value_types.h"

namespace UI::testing {

// Every picture is 64 by 32.
class AnyPictureLoader final : public Render::TextureLoader {
 public:
  explicit AnyPictureLoader(platform::gfx::Device& device) : device_(device) {}
  std::shared_ptr<const platform::gfx::Texture> Load(const char*, Render::ImageInfo* info) override {
    info->width = 64;
    info->height = 32;
    return std::shared_ptr<const platform::gfx::Texture>(
        device_.CreateTexture({64, 32}, platform::gfx::Pool::Managed));
  }

 private:
  platform::gfx::Device& device_;
};

class LabelDialogTest : public ValueTypesTest {
 protected:
  LabelDialogTest() {
    renderer.AddFont(1, "UIFont", "Sans", 16, 400, false);
    renderer.OnCreateDevice(sprite, &loader);
    host.resources = &renderer;
    dialog.SetRect({0, 0, 800, 600});
    dialog.SetCallback(&Record, this);
  }
  ~LabelDialogTest() override {
    for (auto& control : controls) dialog.RemoveControlRefs(control.get());
  }

  // A control of kind T loaded from the table `table` (a script
  // expression) and added to the dialog. Load errors are thrown.
  template <class T, class... Args>
  T& Add(const std::string& table, Args&&... args) {
    auto control = std::make_unique<T>(&dialog, std::forward<Args>(args)...);
    if (luaL_dostring(L, ("return " + table).c_str()) != 0)
      throw std::logic_error(std::string("script: ") + lua_tostring(L, -1));
    try {
      control->Load(L, -1);
    } catch (...) {
      lua_settop(L, 0);
      throw;
    }
    lua_settop(L, 0);
    T& added = *control;
    const int32_t id = static_cast<int32_t>(controls.size()) + 1;
    dialog.AddControl(&added, id);
    dialog.InitControl(&added);
    controls.push_back(std::move(control));
    return added;
  }

  // The load error of a control of kind T from `table`; "" when it loads.
  template <class T>
  std::string LoadError(const std::string& table) {
    T control(&dialog);
    if (luaL_dostring(L, ("return " + table).c_str()) != 0) return std::string("script: ") + lua_tostring(L, -1);
    std::string error;
    try {
      control.Load(L, -1);
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    lua_settop(L, 0);
    return error;
  }

  // An action of `type` to `victim` with a value and a text.
  static bool Send(UI::Control& control, UI::Action::Type type, double value, const std::string& text = "") {
    return control.TakeAction(UI::ActionContext(UI::Action(UI::Event::EngineCommand, type, control.GetName().c_str(),
                                                           "Engine"),
                                                value, text));
  }

  // The left button at a dialog point (the dialog lies at the origin
  // unscaled).
  bool Down(int32_t x, int32_t y) { return dialog.OnLButtonDown({x, y}, {}); }
  bool Up(int32_t x, int32_t y) { return dialog.OnLButtonUp({x, y}, {}); }
  bool Move(int32_t x, int32_t y) { return dialog.OnMouseMove({x, y}, {}); }
  void Click(int32_t x, int32_t y) {
    Down(x, y);
    Up(x, y);
  }
  // Draws one control as its panel would: inside the dialog's drawing.
  void Draw(UI::Control& control, float elapsed) {
    renderer.BeginDialog(0, {}, dialog.GetRect(), 0);
    control.Render({}, elapsed);
    renderer.EndDialog();
  }
  // The events logged so far; the log starts again.
  std::vector<std::string> TakeEvents() { return std::move(events); }

  platform::text::fixed::FixedFontSystem fonts;
  platform::gfx::recording::RecordingDevice device;
  UITesting::DeviceSpriteBackend sprite{device};
  AnyPictureLoader loader{device};
  DXRenderer renderer{fonts};
  FakeDialogHost host;
  UI::QVDialog dialog{host};
  std::vector<std::unique_ptr<UI::Control>> controls;
  std::vector<std::string> events;

 private:
  static void Record(UI::QVDialog*, UI::Event::Type event, int32_t, UI::ControlBase* from, void* self) {
    auto& test = *static_cast<LabelDialogTest*>(self);
    lua_State* L = test.L;
    UI::Event::Push(L, event);
    std::string line = lua_isstring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_pop(L, 1);
    double value = 0;
    std::string text;
    auto* control = dynamic_cast<UI::Control*>(from);
    if (control && control->GetEventData(event, value, text)) {
      char number[32];
      std::snprintf(number, sizeof number, "%g", value);
      line += " " + text + " " + number;
    }
    test.events.push_back(line);
  }
};

}  // namespace UI::testing
