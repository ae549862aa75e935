#pragma once
// The engine's one top-level window, CMainFrame: the window's messages become
// mouse latches, keys and characters for the input state, the game flow's
// focus changes, and the close and quit requests.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/rect.h"
#include "platform/window/window.h"
#include "platform/window/window_message.h"

class CEngineApp;

class CMainFrame {
 public:
  explicit CMainFrame(CEngineApp& app);
  ~CMainFrame();
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  // Creates the window; once it exists the game flow boots (BOOT_GAME).
  // False, with `error` set, when it cannot be made.
  bool Create(const std::string& title, bool fullScreen, const platform::IntRect& windowedRect, std::string& error);
  bool HasWindow() const { return window_ != nullptr; }
  // Only while HasWindow().
  platform::Window& Window() const { return *window_; }
  // Destroys the window (the object stays).
  void DestroyWindow();

  // Handles every waiting message; with `waitMs` above 0, first waits that
  // long for one to arrive.
  void PumpMessages(int32_t waitMs);
  void Handle(const platform::WindowMessage& message);

  void OnFocusReceived();
  void OnFocusLost();

 private:
  void OnClose();

  CEngineApp& app_;
  std::unique_ptr<platform::Window> window_;
};
