// Text another program put on the desktop's clipboard (UTF-8, or anything)
// converted to code page 1252 and pasted into an edit box narrower than one
// character, then walked over by words and cut again. The pasted text holds
// no control character and converts to the desktop's text and back
// unchanged; every walk ends.
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "platform/gfx/recording/recording_device.h"
#include "platform/os/clipboard.h"
#include "platform/text/fixed/fixed_font.h"
#include "platform/window/virtual_keys.h"
#include "qvui/controls/edit_box.h"
#include "qvui/dialog/dialog.h"
#include "qvui/dialog/dialog_host.h"
#include "qvui/render/renderer.h"
#include "qvui/testing/recording_sprite_backend.h"

namespace {

class Desktop final : public platform::Clipboard {
 public:
  bool SetText(std::string_view text) override {
    utf8 = platform::ClipboardTextFromCp1252(text);
    return true;
  }
  std::optional<std::string> GetText() override { return platform::Cp1252FromClipboardText(utf8); }
  std::string utf8;
};

class Host final : public UI::DialogHost {
 public:
  bool CaptureMouse(bool) override { return true; }
  bool ShiftHeld() const override { return false; }
  bool ControlHeld() const override { return ctrl; }
  DXResourceCache* Resources() override { return renderer; }
  platform::Clipboard* GetClipboard() override { return &desktop; }
  Desktop desktop;
  DXRenderer* renderer = nullptr;
  bool ctrl = false;
};

struct Fixture {
  // Members are built in this order: sprite takes device and renderer takes fonts, so each must
  // stay below what it uses.
  platform::text::fixed::FixedFontSystem fonts;
  platform::gfx::recording::RecordingDevice device;
  UITesting::DeviceSpriteBackend sprite{device};
  DXRenderer renderer{fonts};
  Host host;
  Fixture() {
    renderer.AddFont(1, "UIFont", "Sans", 16, 400, false);
    renderer.OnCreateDevice(sprite, nullptr);
    host.renderer = &renderer;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Setup();
  static Fixture f;
  UI::QVDialog dialog(f.host);
  UI::EditBox box(&dialog, [] { return 0.0; });
  box.SetLocation(0, 0);
  box.SetSize(5, 20);
  box.Elements().push_back(std::make_unique<DXResource>(&f.renderer));
  box.Elements()[0]->SetFontByName("UIFont");

  f.host.desktop.utf8.assign(fuzz::Bytes(data, size));
  // Character 22 is what Ctrl+V types, V being the 22nd letter.
  box.HandleChar(22);
  const std::string pasted = box.GetText();
  for (char c : pasted)
    if (static_cast<unsigned char>(c) < 32) fuzz::Finding("a control character was pasted");
  if (box.Caret() != static_cast<int32_t>(pasted.size())) fuzz::Finding("the caret is not after the pasted text");
  if (box.FirstVisible() > box.Caret()) fuzz::Finding("the first visible character lies past the caret");
  if (platform::Cp1252FromClipboardText(platform::ClipboardTextFromCp1252(pasted)) != pasted)
    fuzz::Finding("the pasted text changes through the desktop and back");
  box.Render(platform::Matrix{}, 0.0f);

  f.host.ctrl = true;
  for (int32_t steps = 0; box.Caret() > 0; ++steps) {
    // Each press must move the caret by at least one character. With 3 characters pasted, a caret
    // still short of the start after 4 presses is a finding.
    if (steps > static_cast<int32_t>(pasted.size())) fuzz::Finding("a word walk to the start does not end");
    box.HandleKeyboard(UI::Message::KeyDown, platform::vk::kLeft, 0);
  }
  for (int32_t steps = 0; box.Caret() < static_cast<int32_t>(pasted.size()); ++steps) {
    if (steps > static_cast<int32_t>(pasted.size())) fuzz::Finding("a word walk to the end does not end");
    box.HandleKeyboard(UI::Message::KeyDown, platform::vk::kRight, 0);
  }
  f.host.ctrl = false;
  // Ctrl+A and then Ctrl+X: select everything, then cut it.
  box.HandleChar(1);
  box.HandleChar(24);
  if (!box.GetText().empty()) fuzz::Finding("cutting everything left text");
  // An empty paste is left out, as the clipboard may then still hold the raw input.
  if (!pasted.empty() && platform::Cp1252FromClipboardText(f.host.desktop.utf8) != pasted)
    fuzz::Finding("what was cut is not what was pasted");
  // The box is declared after the dialog and so destroyed before it; the dialog must let go of it
  // first.
  dialog.RemoveControlRefs(&box);
  return 0;
}
