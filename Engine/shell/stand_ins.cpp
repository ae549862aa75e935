#include "shell/stand_ins.h"

#include <algorithm>

#include "base/errors.h"
#include "render/letterbox.h"
#include "shell/engine_app.h"
#include "shell/game_flow.h"

namespace standin {

void UIManager::ResetUI() { LoadFontData(app_); }

void UIManager::Init(const FontsInitTable& fonts, const std::vector<std::string>& fontFiles,
                     const ColorsInitTable& colors) {
  WriteDebugLog(Format("UI fonts: %zu fonts, %zu font files, %zu colour sets", fonts.size(), fontFiles.size(),
                       colors.size()));
  for (const std::string& file : fontFiles) {
    if (std::find(fontFiles_.begin(), fontFiles_.end(), file) != fontFiles_.end()) continue;
    fontFiles_.push_back(file);
    if (!renderer_.AddFontFile(file)) WriteDebugLog("Font file not loaded: " + file);
  }
  renderer_.Init(fonts, colors);
}

bool UIManager::OnCreateDevice(platform::gfx::Device& device, D3D9Sprite& sprite) {
  sprite_ = std::make_unique<UISpriteBackend>(device, sprite);
  // Pictures come with the engine's UI manager; until then panels have none.
  renderer_.OnCreateDevice(*sprite_, nullptr);
  ResetUI();
  return true;
}

bool UIManager::OnDestroyDevice() {
  renderer_.OnDestroyDevice();
  sprite_.reset();
  return true;
}

bool UIManager::OnResetDevice() {
  if (app_.stack && app_.d3d9) app_.stack->SetViewportTransform(DesignSpaceTransform(app_.d3d9->GameRect()));
  return true;
}

}  // namespace standin
