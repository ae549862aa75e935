#include "shell/app_context_host.h"

#include "shell/engine_app.h"

Scene::ContextHost MakeAppContextHost(CEngineApp& app) {
  // The console is made after the stack: every step looks it up when it runs.
  // Until the engine's UI manager exists no scene receives actions, no action
  // a scene sends is taken and no autotext key has a text.
  Scene::ContextHost host;
  host.watchDialogShown = [&app] { return app.console && app.console->IsWatchDialogShown(); };
  host.setWatchText = [&app](int32_t id, const std::string& text) {
    if (app.console) app.console->SetWatchText(id, text);
  };
  host.deleteWatch = [&app](int32_t id) {
    if (app.console) app.console->DeleteWatch(id);
  };
  return host;
}

Lua::LogHost MakeAppLogHost(CEngineApp& app) {
  Lua::LogHost host;
  host.frameTick = [&app] { return app.gameFlow.currentTick; };
  host.addWatch = [&app] { return app.console ? app.console->AddWatch() : 0; };
  return host;
}
