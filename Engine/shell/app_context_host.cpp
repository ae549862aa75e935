/*
 * Builds two sets of callbacks through which scene contexts and the script log reach the
 * application's managers. Each callback holds a reference to the application and reads the manager
 * it needs at the moment of the call, so a manager may appear or go after the host is made, but
 * the application must outlive both hosts. Where a manager is absent, an order is dropped and a
 * question gets an empty answer, such as false, null, an empty string or an empty rectangle.
 */
#include "shell/app_context_host.h"

#include "base/design_size.h"
#include "shell/engine_app.h"

Scene::ContextHost MakeAppContextHost(CEngineApp& app) {
  // The console is made after the stack: every step looks it up when it runs.
  Scene::ContextHost host;
  host.registerReceiver = [&app](const std::string& name, UI::CanTakeAction* receiver) {
    return app.uiManager && app.uiManager->RegisterHandler(name, receiver);
  };
  host.replaceReceiver = [&app](const std::string& name, UI::CanTakeAction* receiver) {
    if (app.uiManager) app.uiManager->SetHandler(name, receiver);
  };
  host.unregisterReceiver = [&app](const std::string& name, UI::CanTakeAction* receiver) {
    if (app.uiManager) app.uiManager->UnregisterHandler(name, receiver);
  };
  host.destroyPanelsBelow = [&app](UI::EventHandler& parent) {
    if (!app.uiManager) return;
    // A copy: each panel leaves the parent's children as it goes.
    const std::vector<UI::EventHandler*> children = parent.GetChildren();
    // The children go in reverse order: for A, B, C in the parent's list, C is destroyed first and
    // A last.
    for (auto child = children.rbegin(); child != children.rend(); ++child) app.uiManager->DestroyPanel(*child);
  };
  host.takeAction = [&app](const UI::ActionContext& action) {
    return app.uiManager && app.uiManager->TakeAction(action);
  };
  host.topMessageSender = [&app] { return app.uiManager ? app.uiManager->TopMessageSender() : std::string(); };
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
  // This is the address of the application's own member, so unlike the manager pointers around it,
  // it is never null.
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
  host.screenInViewport = [&app] {
    if (!app.viewport) return platform::IntRect{};
    const platform::IntRect& location = app.viewport->Location();
    // The design screen as seen from the viewport's top left corner. With the viewport at left
    // 100, top 50, the result starts at -100, -50, and its right and bottom are the design width
    // less 100 and the design height less 50.
    return platform::IntRect{-location.left, -location.top, kDesignSize.width - location.left,
                             kDesignSize.height - location.top};
  };
  return host;
}

Lua::LogHost MakeAppLogHost(CEngineApp& app) {
  Lua::LogHost host;
  host.frameTick = [&app] { return app.gameFlow.currentTick; };
  // Without a console no watch is added and the answer is 0.
  host.addWatch = [&app] { return app.console ? app.console->AddWatch() : 0; };
  return host;
}
