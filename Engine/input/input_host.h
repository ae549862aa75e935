#pragma once
// What the debug keys ask of the rest of the engine: the game flow's state
// and the actions they start. The application answers.

#include <cstdint>
#include <string>

class InputHost {
 public:
  virtual ~InputHost() = default;

  // The game flow is in its running state (MAIN).
  virtual bool IsRunning() const = 0;
  virtual bool IsStackPaused() const = 0;
  // The scene of the stream "MainStream".
  virtual std::string MainStreamScene() const = 0;

  virtual bool IsCheatDialogOpen() const = 0;
  virtual void CloseCheatDialog() = 0;
  virtual void OpenLoadDialog() = 0;
  // Makes the current player current again (reloads its scenes).
  virtual void RefreshCurrentPlayer() = 0;
  // 0 none chosen, 1 windowed, 2 full screen.
  virtual int32_t WindowMode() const = 0;
  virtual void SetWindowMode(int32_t mode) = 0;
  virtual void Quit() = 0;
};
