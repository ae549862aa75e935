#include "shell/stand_ins.h"

#include "base/errors.h"
#include "shell/engine_app.h"
#include "shell/game_flow.h"

namespace standin {

void UIManager::ResetUI() {
  if (CEngineApp* app = CEngineApp::Instance()) LoadFontData(*app);
}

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
  CEngineApp* app = CEngineApp::Instance();
  if (!app || !app->stack || !app->d3d9) return true;
  const platform::IntRect& game = app->d3d9->GameRect();
  app->stack->SetViewportTransform(platform::MatrixMultiply(
      platform::MatrixScaling(game.Width() / 800.0f, game.Height() / 600.0f, 1.0f),
      platform::MatrixTranslation(static_cast<float>(game.left), static_cast<float>(game.top), 0.0f)));
  return true;
}

}  // namespace standin
