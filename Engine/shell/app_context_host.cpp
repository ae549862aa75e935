#include "shell/app_context_host.h"

#include "shell/engine_app.h"

Scene::ContextHost MakeAppContextHost(CEngineApp& app) {
  // The console is made after the stack: every step looks it up when it runs.
  // Until the engine's UI manager exists no scene receives actions, no action
  // a scene sends is taken.
  Scene::ContextHost host;
  host.watchDialogShown = [&app] { return app.console && app.console->IsWatchDialogShown(); };
  host.setWatchText = [&app](int32_t id, const std::string& text) {
    if (app.console) app.console->SetWatchText(id, text);
  };
  host.deleteWatch = [&app](int32_t id) {
    if (app.console) app.console->DeleteWatch(id);
  };
  // Looked up at each use: the movies go before the stack at exit.
  host.surfaces = [&app] { return app.d3d9 ? app.d3d9->Surfaces() : nullptr; };
  host.movieProcessor = [&app] { return app.movies.get(); };
  host.summaryShared = [&app] { return &app.summaries; };
  host.refCache = [&app] { return app.secondRegistry.get(); };
  host.sound = [&app]() -> SoundPlayer* { return app.sound.get(); };
  host.captions = [&app]() -> CaptionBoard* { return app.autotext.get(); };
  host.pollSound = [&app] {
    if (app.directSound) app.directSound->UpdateSoundSystem();
  };
  host.textRenderer = [&app]() -> DXRenderer* { return app.uiManager ? &app.uiManager->Renderer() : nullptr; };
  host.captureViewport = [&app]() -> std::optional<CapturedImage> {
    if (!app.viewport) return std::nullopt;
    return app.viewport->Capture();
  };
  host.setFlag = [&app](const std::string& name, bool value) {
    if (app.flags) app.flags->SetFlag(name, value);
  };
  host.autotext = [&app](const std::string& key) {
    return app.autotext ? app.autotext->Lookup(key) : std::nullopt;
  };
  host.viewportRect = [&app] { return app.viewport ? app.viewport->LocalRect() : platform::IntRect{}; };
  return host;
}

Lua::LogHost MakeAppLogHost(CEngineApp& app) {
  Lua::LogHost host;
  host.frameTick = [&app] { return app.gameFlow.currentTick; };
  host.addWatch = [&app] { return app.console ? app.console->AddWatch() : 0; };
  return host;
}
