/*
 * Connects the script's game object to the application. The game-flow record is shared by pointer,
 * not copied, while the other state is read at each call, with false, an empty string or no value
 * where a manager is absent.
 */
#include "shell/app_game_host.h"

#include "platform/os/open_link.h"
#include "shell/engine_app.h"

Lua::GameHost MakeAppGameHost(CEngineApp& app) {
  Lua::GameHost host;
  host.gameFlow = &app.gameFlow;
  host.debugMode = [&app] { return app.input && app.input->debugMode; };
  host.fastConversation = [&app] { return app.input && app.input->fastConversation; };
  host.clockFormat = [&app] { return app.settings.clockFormat; };
  host.loadName = [&app] { return app.loadSave ? app.loadSave->LoadingName() : std::nullopt; };
  host.mainSceneName = [&app] { return app.stack ? app.stack->GetMainSceneName() : std::string(); };
  host.autotext = [&app](const std::string& key) { return app.autotext ? app.autotext->Lookup(key) : std::nullopt; };
  host.openLink = [](const std::string& text) { return platform::OpenLink(text); };
  return host;
}
