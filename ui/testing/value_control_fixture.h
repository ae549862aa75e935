#pragma once
// A dialog for tests of the value controls (sliders, scroll bars, list
// boxes): at (0, 0), 400 by 300, so dialog space is the handler tree's; a
// script state with the value types for the controls' tables; a log of the
// events the dialog reports, each with the data the control gives it:
// "<event> <control id> <value> <text>" (value and text only when given).

#include <gtest/gtest.h>
#include <lua.hpp>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "platform/math/matrix.h"
#include "platform/text/fixed/fixed_font.h"
#include "qvui/controls/control.h"
#include "qvui/dialog/dialog.h"
#include "qvui/render/renderer.h"
#include "qvui/testing/recording_sprite_backend.h"
#include "qvui/testing/test_control.h"
#include "qvui/testing/value_types.h"

namespace UI::testing {

inline const char* EventName(UI::Event::Type event) {
  switch (event) {
    case UI::Event::SliderValueChanged: return "sliderValueChanged";
    case UI::Event::SliderReleased: return "sliderReleased";
    case UI::Event::ScrollBarValueChanged: return "scrollBarValueChanged";
    case UI::Event::ListboxSelection: return "listboxSelection";
    case UI::Event::ListboxItemDblClick: return "listboxItemDblClick";
    case UI::Event::ListboxSelectionEnd: return "listboxSelectionEnd";
    case UI::Event::ButtonClicked: return "buttonClicked";
    default: return "other";
  }
}

class ValueControlTest : public ValueTypesTest {
 protected:
  ValueControlTest() : dialog(host) {
    dialog.SetRect({0, 0, 400, 300});
    dialog.SetCallback(&Record, this);
  }

  // Loads `control` from the table `table` evaluates to; "" or the error.
  std::string LoadInto(UI::Control& control, const std::string& table) {
    if (luaL_dostring(L, ("return " + table).c_str()) != 0) {
      std::string error = std::string("script: ") + lua_tostring(L, -1);
      lua_settop(L, 0);
      return error;
    }
    std::string error;
    try {
      control.Load(L, -1);
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    lua_settop(L, 0);
    return error;
  }
  // The events logged since the last call.
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> taken;
    taken.swap(events);
    return taken;
  }
  void Down(int32_t x, int32_t y) { dialog.OnLButtonDown({x, y}, world); }
  void Move(int32_t x, int32_t y) { dialog.OnMouseMove({x, y}, world); }
  void Up(int32_t x, int32_t y) { dialog.OnLButtonUp({x, y}, world); }

  static void Record(UI::QVDialog*, UI::Event::Type event, int32_t id, UI::ControlBase* control, void* self) {
    std::string line = std::string(EventName(event)) + " " + std::to_string(id);
    double value = 0;
    std::string text;
    if (auto* c = dynamic_cast<UI::Control*>(control); c && c->GetEventData(event, value, text)) {
      line += " " + std::to_string(static_cast<long long>(value));
      if (!text.empty()) line += " " + text;
    }
    static_cast<ValueControlTest*>(self)->events.push_back(line);
  }

  // Gives every element of the control a colour of its own per state
  // (0xFF000000 plus the state's number), renders it long enough for the
  // colours to settle, and answers the state element 0 settled on (-1 for
  // none).
  static int32_t SettledState(UI::ControlBase& control, const platform::Matrix& world) {
    for (auto& element : control.Elements())
      for (int32_t state = QVUI_STATE_NORMAL; state <= QVUI_STATE_PRESSED; ++state)
        element->imageColors.SetByState(static_cast<QVUI_CONTROL_STATE>(state), 0xFF000000u + state);
    control.Render(world, 10.0f);
    const uint32_t settled = control.Elements()[0]->imageColors.GetCurrent().ToArgb();
    return settled >= 0xFF000000u && settled <= 0xFF000005u ? static_cast<int32_t>(settled - 0xFF000000u) : -1;
  }

  FakeDialogHost host;
  UI::QVDialog dialog;
  platform::Matrix world;
  std::vector<std::string> events;
};

// Pictures of the given sizes by name, made on the device.
class SizedPictureLoader final : public Render::TextureLoader {
 public:
  explicit SizedPictureLoader(platform::gfx::Device& device) : device_(device) {}
  std::shared_ptr<const platform::gfx::Texture> Load(const char* name, Render::ImageInfo* info) override {
    auto found = sizes.find(name);
    if (found == sizes.end()) return nullptr;
    info->width = found->second.width;
    info->height = found->second.height;
    return std::shared_ptr<const platform::gfx::Texture>(
        device_.CreateTexture(found->second, platform::gfx::Pool::Managed));
  }
  std::map<std::string, platform::gfx::Size> sizes;

 private:
  platform::gfx::Device& device_;
};

// The dialog's controls draw through a renderer on a recording device, with
// fonts that record the lines they draw: "UIFont" (number 0, 16 high) and
// "Bold" (number 1, 12 high). Controls made by a test hold pictures of the
// renderer: they must be members of the derived fixture (gone first).
class DrawnValueControlTest : public ValueControlTest {
 protected:
  DrawnValueControlTest() {
    renderer.OnCreateDevice(sprite, &loader);
    renderer.AddFont(0, "UIFont", "Sans", 16, 400, false);
    renderer.AddFont(1, "Bold", "Sans", 12, 700, false);
    host.resources = &renderer;
  }
  // The lines drawn since the last call, "text@top/height".
  std::vector<std::string> DrawnLines() {
    std::vector<std::string> lines;
    for (const auto& line : fonts.drawn)
      lines.push_back(line.text + "@" + std::to_string(line.y) + "/" + std::to_string(line.height));
    fonts.drawn.clear();
    return lines;
  }

  platform::text::fixed::FixedFontSystem fonts;
  platform::gfx::recording::RecordingDevice device;
  UITesting::DeviceSpriteBackend sprite{device};
  SizedPictureLoader loader{device};
  DXRenderer renderer{fonts};
};

}  // namespace UI::testing
