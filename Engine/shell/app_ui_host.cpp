/*
 * Fills the callback structs through which the UI manager and the cheat dialog reach the
 * application, and links the managers that answer UI controls to the UI manager by name. Callbacks
 * that need the application capture it by reference, so it must outlive them, and they look up its
 * managers when called, so a manager may be made later or be absent. Receivers are different:
 * ConnectAppUIReceivers registers raw pointers, so it runs after the tables are made and
 * DisconnectAppUIReceivers before they are destroyed.
 */
#include "shell/app_ui_host.h"

#include "base/errors.h"
#include "platform/text/ttf/ttf_font_system.h"
#include "render/letterbox.h"
#include "render/surface.h"
#include "scene/scripted_context.h"
#include "shell/app_frame_source.h"
#include "shell/engine_app.h"
#include "shell/game_flow.h"
#include "shell/main_window.h"

namespace {

// The shared surface of a UI picture; the texture holds the surface until
// the UI library lets it go.
std::shared_ptr<const platform::gfx::Texture> LoadSurfaceTexture(CEngineApp& app, const std::string& name,
                                                                  Render::ImageInfo* info) {
  // A null result means no picture; `info` is written only once a usable surface is found, so it
  // stays as it was in that case.
  if (!app.d3d9 || !app.cif || !app.d3d9->Surfaces()) return nullptr;
  // The current player's tree first; without players the main tree.
  const Player* player = app.players ? app.players->Current() : nullptr;
  // The reference taken here must be given back exactly once: by the early return below, or later
  // by the deleter of the returned pointer.
  Surface* surface =
      Surface::Get(app.d3d9->Surfaces(), *app.cif, name, player ? player->DataName() : std::string());
  if (!surface) return nullptr;
  // The caller gets one texture for the whole picture, so a divided surface or one without a
  // texture counts as not found.
  if (surface->IsDivided() || !surface->GetTexture()) {
    Surface::Release(surface);
    return nullptr;
  }
  info->width = surface->Width();
  info->height = surface->Height();
  // The shared pointer owns the surface's reference and not the texture itself: the deleter
  // ignores its argument and releases the captured surface when the last copy goes.
  return std::shared_ptr<const platform::gfx::Texture>(surface->GetTexture(),
                                                       [surface](const platform::gfx::Texture*) {
                                                         Surface::Release(surface);
                                                       });
}

// Getters fall back to a neutral answer while their manager is missing, such as volume 0.0 or
// color 0, and setters then do nothing.
EngineUIHost MakeEngineUIHost(CEngineApp& app) {
  EngineUIHost host;
  host.quit = [&app] { app.PostQuit(); };
  // A hidden game window asks the save-exit question, which hides it again
  // with -1 (quit) once answered.
  host.querySaveOnExit = [&app](const UI::ActionContext& action) {
    // Without a save manager there is nobody to ask, so the game quits at once.
    if (app.loadSave) app.loadSave->QuerySaveOnExit(action);
    else app.PostQuit();
  };
  host.setWindowed = [&app](bool windowed) { app.SetWindowed(windowed); };
  host.isWindowed = [&app] { return app.settings.windowed; };
  // 0 keeps the window as it is, yet becomes the mode written back.
  host.setWindowMode = [&app](int32_t mode) {
    // A value outside 0 to 2, such as 5 or -1, is dropped and the present mode stays.
    if (mode >= 0 && mode <= 2) app.SetWindowMode(mode);
  };
  host.windowMode = [&app] { return app.settings.windowMode; };
  host.pauseViewport = [&app](bool paused) {
    if (!app.stack) return;
    if (paused) app.stack->PauseViewport();
    else app.stack->ResumeViewport();
  };
  host.groupVolume = [&app](int32_t group) { return app.sound ? static_cast<double>(app.sound->GroupVolume(group)) : 0.0; };
  host.setGroupVolume = [&app](int32_t group, int32_t percent) {
    if (app.sound) app.sound->SetVolumeAbsolute(percent, group);
  };
  host.channelPlaying = [&app](int32_t channel) { return app.sound && app.sound->IsChannelPlaying(channel); };
  host.playOnChannel = [&app](int32_t channel, const std::string& sound) {
    // The caller names only a channel, so the volume group is derived from the channel number.
    if (app.sound) app.sound->LoadAndPlay(sound, channel, CSound::GetVolumeGroup(channel), 1, 100, nullptr);
  };
  host.channelSuspended = [&app](int32_t channel) { return app.sound && app.sound->IsChannelSuspended(channel); };
  host.suspendChannel = [&app](int32_t channel, bool suspend) {
    if (app.sound) app.sound->SuspendOrRestoreChannel(channel, suspend);
  };
  // The handler shows or hides the captions panel itself.
  host.captions = [&app] { return app.captions && app.captions->Value(); };
  host.setCaptions = [&app](bool on) {
    if (app.captions) app.captions->Set(on);
  };
  host.clearColor = [&app] { return app.d3d9 ? app.d3d9->ClearColor() : 0u; };
  host.setClearColor = [&app](uint32_t color) {
    if (app.d3d9) app.d3d9->SetClearColor(color);
  };
  return host;
}

// The two script callbacks capture nothing, since the Lua state alone leads to its scene; the
// others work on the application's managers.
UIManagerHost MakeUIManagerHost(CEngineApp& app) {
  UIManagerHost host;
  // Through the scene's own state: a panel made in a coroutine belongs to
  // the scene that runs it.
  host.parentHandler = [](lua_State* L) -> UI::EventHandler* { return Scene::ScriptedContext::Find(L); };
  host.scriptState = [](lua_State* L) -> lua_State* {
    Scene::ScriptedContext* context = Scene::ScriptedContext::Find(L);
    // A state that belongs to no scripted context gives null, not the state passed in.
    return context ? context->GetScriptState() : nullptr;
  };
  host.mouseOverPanel = [&app] {
    if (app.cursor) app.cursor->ClearInViewport();
  };
  host.applyRootTransform = [&app] {
    // The transform is worked out from the game rectangle at each call, so a changed rectangle is
    // picked up the next time this runs.
    if (app.stack && app.d3d9) app.stack->SetViewportTransform(DesignSpaceTransform(app.d3d9->GameRect()));
  };
  host.loadFontData = [&app] { LoadFontData(app); };
  host.endPlayerUIStream = [&app] {
    if (app.stack) app.stack->StopUIStream();
  };
  host.beginPlayerUIStream = [&app] {
    if (app.stack) app.stack->BeginUIStream();
  };
  host.panelsDeleted = [&app] {
    // The console's lines go with the deleted panels; RestoreWatches in resendWatched makes the
    // watch lines again.
    if (app.console) app.console->ForgetLines();
  };
  host.resendWatched = [&app] {
    // Freshly made panels have not heard any value yet, so the tables, the current player and the
    // console's watches are asked in turn to send theirs again.
    if (app.varTable) app.varTable->NotifyAllWatchers();
    if (app.players) app.players->RefreshCurrentPlayer();
    if (app.console) app.console->RestoreWatches();
  };
  return host;
}

}  // namespace

// The save manager's pointer is taken now and not at call time, so app.loadSave must be made
// first: one made later would not be seen.
std::unique_ptr<UIManager> MakeAppUIManager(CEngineApp& app) {
  return std::make_unique<UIManager>(
      app.loadSave.get(), MakeUIManagerHost(app), MakeEngineUIHost(app),
      [&app](const std::string& name, Render::ImageInfo* info) { return LoadSurfaceTexture(app, name, info); },
      std::make_unique<platform::text::ttf::TtfFontSystem>());
}

// The UI manager must exist by now, and so must the tables, whose pointers are registered as they
// are.
void ConnectAppUIReceivers(CEngineApp& app) {
  UIManager& ui = *app.uiManager;
  ui.RegisterHandler("Engine_Flags", app.flags.get());
  ui.RegisterHandler("Engine_Index", app.varTable.get());
  ui.RegisterHandler("Engine_Str", app.strTable.get());
  ui.RegisterHandler(CAutotext::kReceiverName, app.autotext.get());
  // The flag lives inside the lambda, hence `mutable`: it keeps its value between warnings, and a
  // new connection starts with it clear.
  ErrorReporting::SetWarningPresenter([&app, presenting = false](const std::string& text) mutable {
    // A warning raised while one is shown is only logged.
    if (presenting || !app.uiManager) return;
    presenting = true;
    // The text is set before the dialog is shown, so that it opens with this warning and not with
    // the one before.
    app.uiManager->TakeAction(UI::Action::SetText, "ErrMessage", text.c_str());
    app.uiManager->TakeAction(UI::Action::Show, "ErrorDialog", 0.0);
    presenting = false;
  });
  ErrorReporting::SetBeforeFatalBox([&app] { LeaveFullScreenForMessageBox(app); });
}

void DisconnectAppUIReceivers(CEngineApp& app) {
  // Both hooks capture the application, so they are removed even when there is no UI manager; a
  // later warning would otherwise call into an application being torn down.
  ErrorReporting::SetWarningPresenter(nullptr);
  ErrorReporting::SetBeforeFatalBox(nullptr);
  if (!app.uiManager) return;
  // An open cheat dialog holds the tables' names.
  if (app.cheatDialog) app.cheatDialog->PutBackReceivers();
  // Names and pointers pair up with ConnectAppUIReceivers; a receiver added there needs its line
  // here too.
  app.uiManager->UnregisterHandler("Engine_Flags", app.flags.get());
  app.uiManager->UnregisterHandler("Engine_Index", app.varTable.get());
  app.uiManager->UnregisterHandler("Engine_Str", app.strTable.get());
  app.uiManager->UnregisterHandler(CAutotext::kReceiverName, app.autotext.get());
}

CheatDialogHost MakeAppCheatDialogHost(CEngineApp& app) {
  CheatDialogHost host;
  // The current player's inventory; before there is one nothing is held.
  host.hasItem = [&app](const std::string& item) {
    Player* player = app.players ? app.players->Current() : nullptr;
    return player && player->GetInventory().HasItem(item);
  };
  host.refreshInventory = [&app] {
    if (Player* player = app.players ? app.players->Current() : nullptr) player->RefreshInventory();
  };
  host.updateCursor = [&app] {
    if (app.cursor) app.cursor->Update();
  };
  host.render = [&app] {
    if (!app.d3d9 || !app.stack) return;
    // The frame source lives for this one frame and is gone when the callback returns.
    AppFrameSource frame(app);
    app.d3d9->RenderFrame(frame);
  };
  return host;
}

void LeaveFullScreenForMessageBox(CEngineApp& app) {
  // A fatal error can come before the window exists; there is then nothing to leave.
  if (!app.mainFrame || !app.mainFrame->HasWindow()) return;
  platform::Window& window = app.mainFrame->Window();
  // The mouse is let go in windowed mode too; only the switch of mode depends on full screen.
  window.ReleaseMouse();
  if (window.IsFullScreen()) window.SetFullScreen(false, app.settings.windowedRect);
}

// The sender may be handed out before the UI manager is made, as it looks for one at each send;
// actions sent before that are dropped.
ActionSender MakeAppActionSender(CEngineApp& app) {
  return [&app](UI::Action::Type type, const std::string& victim, double value) {
    if (app.uiManager) app.uiManager->TakeAction(type, victim.c_str(), value);
  };
}
