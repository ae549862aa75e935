#include "shell/stand_ins.h"

#include <chrono>
#include <thread>

#include "shell/engine_app.h"
#include "shell/engine_clock.h"
#include "shell/errors.h"
#include "shell/game_flow.h"

namespace standin {

void UIManager::ResetUI() {
  if (CEngineApp* app = CEngineApp::Instance()) LoadFontData(*app);
}

void UIManager::InitFonts(const FontsInitTable& fonts, const std::vector<std::string>& fontFiles) {
  WriteDebugLog(Format("UI fonts: %zu fonts, %zu font files", fonts.size(), fontFiles.size()));
}

platform::IntRect D3D9::SetGameRect(bool windowed, const platform::IntRect& windowedRect) {
  gameRect_ = windowed && windowedRect.Width() > 0 && windowedRect.Height() > 0
                  ? platform::IntRect{0, 0, windowedRect.Width(), windowedRect.Height()}
                  : platform::IntRect{0, 0, 800, 600};
  return windowedRect;
}

bool D3D9::Init(platform::Window&, bool, NamedRegistry&, NamedRegistry&, UIManager& ui) {
  ui.ResetUI();
  return true;
}

void D3D9::RenderFrame() { std::this_thread::sleep_for(std::chrono::milliseconds(16)); }

void CLoadSave::LoadGame(const std::string& name) {
  WriteDebugLog("Saved games cannot be loaded yet: '" + name + "' is not loaded");
}

void CLoadSave::QuerySaveOnExit(const UI::Action&) {
  if (CEngineApp* app = CEngineApp::Instance()) app->PostQuit();
}

void Stack::BeginStream(const std::string& name, const std::string&, const std::string& scene, int) {
  streams_[name] = scene;
}

std::string Stack::SceneOf(const std::string& stream) const {
  auto found = streams_.find(stream);
  return found == streams_.end() ? std::string() : found->second;
}

void Stack::OnPaused() { PauseTiming(); }

// The first frame after a pause has a time step of 0.
void Stack::OnResumed() {
  uint32_t now = ResumeTiming();
  if (CEngineApp* app = CEngineApp::Instance()) app->gameFlow.previousTick = app->gameFlow.currentTick = now;
}

}  // namespace standin
