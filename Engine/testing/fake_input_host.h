/*
 * Stands in for both sides that key handling talks to, so a test can see in one list the order in
 * which engine requests and key events arrived. A test sets the public fields to choose what the
 * queries answer, runs the input code, then compares `calls`. Queries leave no line in the list,
 * and requests do not alter the fields.
 */
#pragma once
// The engine and the scene stack's root as the key handling sees them: one
// object that records every call, one line each ("keydown 0x41 0x1",
// "windowmode 1"), for tests to compare.

#include <string>
#include <vector>

#include "base/errors.h"
#include "input/input_host.h"
#include "qvui/handlers/event_handler.h"

class FakeInputHost : public InputHost, public UI::EventHandler {
 public:
  bool running = true;
  bool paused = false;
  bool cheatDialogOpen = false;
  std::string mainScene = "s0";
  // Stays as the test set it: SetWindowMode only logs the requested mode, so WindowMode keeps
  // returning this value.
  int32_t windowMode = 2;
  std::vector<std::string> calls;

  bool IsRunning() const override { return running; }
  bool IsStackPaused() const override { return paused; }
  std::string MainStreamScene() const override { return mainScene; }
  bool IsCheatDialogOpen() const override { return cheatDialogOpen; }
  void CloseCheatDialog() override { calls.push_back("closecheat"); }
  void OpenLoadDialog() override { calls.push_back("openloader"); }
  void RefreshCurrentPlayer() override { calls.push_back("refreshplayer"); }
  int32_t WindowMode() const override { return windowMode; }
  void SetWindowMode(int32_t mode) override { calls.push_back(Format("windowmode %d", mode)); }
  void Quit() override { calls.push_back("quit"); }

  bool OnKeyDown(uint32_t key, intptr_t data) override { return Record("keydown", key, data); }
  bool OnKey(uint32_t key, intptr_t data) override { return Record("key", key, data); }
  bool OnKeyUp(uint32_t key, intptr_t data) override { return Record("keyup", key, data); }
  bool OnChar(uint32_t key, intptr_t data) override { return Record("char", key, data); }
  // Pausing and resuming leave no line in `calls`.
  void OnPaused() override {}
  void OnResumed() override {}

 private:
  // Logs a key event and reports it as handled. The code is padded to two hex digits, so key 8
  // reads "0x08". The data is printed unsigned, so -1 appears as sixteen F digits.
  bool Record(const char* what, uint32_t code, intptr_t data) {
    calls.push_back(Format("%s 0x%02X 0x%llX", what, code, static_cast<unsigned long long>(data)));
    return true;
  }
};
