#include "shell/app_stack_host.h"

#include "script/script_state.h"
#include "shell/engine_app.h"

StackHost MakeAppStackHost(CEngineApp& app) {
  // Some managers are made after the stack: every step looks them up when it runs.
  StackHost host;
  host.sceneStarted = [&app](const std::string&) {
    if (app.mouse && app.input) app.mouse->Reset(*app.input);
  };
  host.clearClosedCaption = [&app] {
    if (app.autotext) app.autotext->ClearCC();
  };
  host.streamEnded = [&app](const std::string& stream) {
    if (app.players) app.players->OnEndStream(stream);
  };
  host.playerUIScene = [&app] {
    const Player* player = app.players ? app.players->Current() : nullptr;
    return player ? player->DataName() : std::string();
  };
  host.scriptStateClosed = [&app](lua_State* L) {
    if (app.players) app.players->OnScriptStateClosed(L);
  };
  // The first frame after a pause has a time step of 0.
  host.timingResumed = [&app](uint32_t ticks) { app.gameFlow.previousTick = app.gameFlow.currentTick = ticks; };
  host.viewportPaused = [&app] {
    app.gameFlow.lastState = GAMEFLOW::MAIN;
    if (app.movies) app.movies->PauseAll();
    if (app.sound) app.sound->StopSceneSpecificSounds();
  };
  host.viewportResumed = [&app] {
    if (app.directSound) app.directSound->UpdateSoundSystem();
    if (app.movies) app.movies->ResumeAll();
    if (app.sound) app.sound->RestoreSceneSpecificSounds();
    if (app.mouse && app.input) app.mouse->Reset(*app.input);
    app.gameFlow.lastState = GAMEFLOW::MAIN;
  };
  // Scenes are run from script files of their own name.
  host.sceneExists = [](const std::string& scene) { return Lua::State::FileExists("", scene); };
  return host;
}
