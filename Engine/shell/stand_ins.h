#pragma once
// Stand-ins for the managers that are not built yet. Each keeps its slot in
// the application object with only the operations that start-up, the frame
// step and the exit call, doing nothing or the least the game flow needs.
// The real manager replaces its stand-in, slot by slot.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/rect.h"
#include "platform/text/ttf/ttf_font_system.h"
#include "qvui/handlers/event_handler.h"
#include "qvui/manager/colors_init_entry.h"
#include "qvui/manager/fonts_init_entry.h"
#include "qvui/render/renderer.h"
#include "render/device_object.h"
#include "render/ui_sprite_backend.h"

class CEngineApp;

namespace platform {
class Window;
}

namespace standin {

// The UI library's device object: it is reset whenever the renderer's
// device is made (the game's fonts are loaded with LoadFontData and handed
// to the UI library's renderer, which draws with the program's sprite), and
// after every reset it gives the scene stack's UI root the letterbox mapping
// of the design space onto the game rectangle. The application must outlive
// it; its stack and renderer may come later.
class UIManager : public DeviceObject {
 public:
  explicit UIManager(CEngineApp& app) : app_(app), renderer_(fonts_) {}

  void ResetUI();
  void Init(const FontsInitTable& fonts, const std::vector<std::string>& fontFiles, const ColorsInitTable& colors);

  bool OnCreateDevice(platform::gfx::Device& device, D3D9Sprite& sprite) override;
  bool OnResetDevice() override;
  bool OnLostDevice() override { return renderer_.OnLostDevice(); }
  bool OnDestroyDevice() override;

  DXRenderer& Renderer() { return renderer_; }

 private:
  CEngineApp& app_;
  platform::text::ttf::TtfFontSystem fonts_;
  std::vector<std::string> fontFiles_;  // added to fonts_ already
  DXRenderer renderer_;
  std::unique_ptr<UISpriteBackend> sprite_;
};

class CheatDialogController {
 public:
  bool IsOpen() const { return false; }
  void Open() {}
  void Close() {}
  void UpdateFrozen() {}
  void OpenLoader() {}
};


class PlayerManager {
 public:
  void LoadPlayers() {}
  void ResetAll() {}
  void RefreshCurrentPlayer() {}
};

// Watches get ids; their texts are shown nowhere.
class ConsoleController {
 public:
  bool IsWatchDialogShown() const { return false; }
  void ShowWatchDialog() {}
  void HideWatchDialog() {}
  int32_t AddWatch() { return ++lastWatch_; }
  void DeleteWatch(int32_t) {}
  void SetWatchText(int32_t, const std::string&) {}

 private:
  int32_t lastWatch_ = 0;
};

}  // namespace standin
