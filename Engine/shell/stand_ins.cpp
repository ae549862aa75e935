#include "shell/stand_ins.h"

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
}

bool UIManager::OnCreateDevice(platform::gfx::Device&, D3D9Sprite&) {
  ResetUI();
  return true;
}

bool UIManager::OnResetDevice() {
  if (app_.stack && app_.d3d9) app_.stack->SetViewportTransform(DesignSpaceTransform(app_.d3d9->GameRect()));
  return true;
}

}  // namespace standin
