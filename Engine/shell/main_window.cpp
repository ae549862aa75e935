#include "shell/main_window.h"

#include <vector>

#include "base/errors.h"
#include "platform/gfx/sdl/sdl_device.h"
#include "shell/engine_app.h"
#include "shell/focus_transitions.h"
#include "shell/game_flow.h"
#include "shell/window_input.h"

using platform::MessageKind;

CMainFrame::CMainFrame(CEngineApp& app) : app_(app) {}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::Create(const std::string& title, bool fullScreen, const platform::IntRect& windowedRect,
                        std::string& error) {
  // Made for the renderer that will draw into it.
  window_ = platform::Window::Create(title, fullScreen, windowedRect, &error, platform::gfx::WindowDeviceTriesOpenGl());
  if (!window_) return false;
  // Set before any of the window's messages is handled.
  app_.gameFlow.MinGameState = GAMEFLOW::BOOT_GAME;
  WriteDebugLog("End CMainFrame::OnCreate(), go to BOOT_GAME MinGameState...");
  return true;
}

void CMainFrame::DestroyWindow() { window_.reset(); }

void CMainFrame::PumpMessages(int32_t waitMs) {
  std::vector<platform::WindowMessage> messages;
  if (waitMs > 0) window_->WaitMessages(messages, waitMs);
  else window_->PollMessages(messages);
  for (const platform::WindowMessage& message : messages) Handle(message);
}

void CMainFrame::Handle(const platform::WindowMessage& message) {
  switch (message.kind) {
    case MessageKind::FocusGained:
      WriteDebugLog("OnActivateApp: Activating");
      OnFocusReceived();
      return;
    case MessageKind::FocusLost:
      WriteDebugLog("OnActivateApp: Deactivating");
      OnFocusLost();
      return;
    case MessageKind::Restored:
    case MessageKind::Maximized: OnFocusReceived(); return;
    case MessageKind::Minimized: OnFocusLost(); return;
    case MessageKind::Close: OnClose(); return;
    case MessageKind::Quit: app_.PostQuit(); return;
    case MessageKind::SizeChanged:
      app_.FollowWindowSize();
      app_.FollowPointer();
      return;
    case MessageKind::RenderTargetsReset:
    case MessageKind::RenderDeviceReset: return;  // the renderer's own
    default: RouteWindowInput(message, *app_.mouse, *app_.input); return;
  }
}

void CMainFrame::OnFocusReceived() {
  if (!FocusReceived(app_.gameFlow)) return;
  WriteDebugLog("CMainFrame::OnActivateApp(), just RECEIVED focus..");
}

void CMainFrame::OnFocusLost() {
  FocusLoss loss = FocusLost(app_.gameFlow);
  if (loss == FocusLoss::None) return;
  WriteDebugLog("CMainFrame::OnActivateApp(), just LOST focus..");
  if (loss == FocusLoss::Freeze) LoseFocus(app_);
}

// The save and exit queries need the UI manager: until it exists the
// program ends at once, through the normal exit.
void CMainFrame::OnClose() {
  // The game ends only through the save-exit question: its answer hides
  // "Engine_GameWindow" with -1, which quits.
  if (!app_.loadSave) {
    app_.PostQuit();
    return;
  }
  app_.loadSave->QuerySaveOnExit(
      UI::ActionContext(UI::Action(UI::Event::EngineCommand, UI::Action::Hide, "Engine_GameWindow", "")));
}
