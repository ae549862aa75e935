/*
 * Gives the save/load manager its view of the application and the steps of a load or a new game.
 * Most steps use the managers without a check, so the host can be made early, but the managers
 * must exist by the time a step runs.
 */
#include "shell/app_load_save_host.h"

#include "save/captured_image_png.h"
#include "shell/engine_app.h"
#include "shell/game_flow.h"
#include "ui/load_save_ui.h"

LoadSaveHost MakeAppLoadSaveHost(CEngineApp& app) {
  // The managers are made after the save/load manager: every step looks them up when it runs.
  LoadSaveHost host;
  host.gameFlow = &app.gameFlow;
  host.gameTitle = [&app] { return app.title; };
  host.savedGamesFolder = [&app] { return app.settings.savedGamesFolder; };
  host.fileVersion = [&app] { return app.fileVersion; };
  host.levelName = [&app] { return app.stack->GetMainSceneDisplayName(); };
  host.flagIsSet = [&app](const std::string& name) { return app.flags->GetFlag(name); };
  host.captureViewport = [&app] { return app.viewport->Capture(); };
  host.encodePng = &EncodeCapturedImagePng;
  host.clearForLoad = [&app] {
    app.sound->StopAndUnloadSceneSpecificSounds();
    app.stack->Clear(false);
    app.movies->DeleteAll();
    app.cursor->ClearItem();
  };
  host.resetRootTime = [&app] { app.stack->ResetTime(); };
  // The pending scenes are loaded first, so that the update runs with them in place.
  host.startRequestedScenes = [&app] {
    app.stack->LoadPendingScenes();
    app.stack->Update();
  };
  host.startNewGame = [&app] {
    app.stack->Clear(true);
    app.movies->DeleteAll();
    StartNewGame(app);
  };
  // Passed as getters because either manager may not exist yet when the host is made.
  ConnectLoadSaveToUI(host, [&app] { return app.uiManager.get(); }, [&app] { return app.loadSave.get(); });
  return host;
}
