#pragma once
// What the save/load manager needs from the rest of the engine, as plain
// functions the application fills in. Every member may be left empty: an
// empty action does nothing, an empty query answers "nothing" (no title,
// no capture, flags clear), and an empty writeFile writes atomically.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/files.h"
#include "qvui/actions/action_context.h"
#include "save/captured_image.h"

struct GAMEFLOW;

struct LoadSaveHost {
  // The live game-flow record that saves store and loads replace.
  GAMEFLOW* gameFlow = nullptr;

  // The game's title as the title script set it.
  std::function<std::string()> gameTitle;
  // The saved-games folder of the settings.
  std::function<std::string()> savedGamesFolder;
  // The program's file version (major, minor, build, revision).
  std::function<std::array<uint16_t, 4>()> fileVersion;
  // The display text of the main stream's scene.
  std::function<std::string()> levelName;
  // Whether the game-state flag of that name is set.
  std::function<bool(const std::string& name)> flagIsSet;

  // The viewport as drawn last, sprite drawing flushed; nothing when there is
  // no picture to take.
  std::function<std::optional<CapturedImage>()> captureViewport;
  // A picture as PNG file bytes; nothing when it cannot be encoded.
  std::function<std::optional<std::string>(const CapturedImage&)> encodePng;

  // Before a load replaces the game: stop and unload the scene sounds, clear
  // the scene stack but the player's UI stream, delete the movies, take any
  // item off the cursor.
  std::function<void()> clearForLoad;
  // Reset the time of the scene stack's root handler.
  std::function<void()> resetRootTime;
  // After the savables read their chunks: start the requested scene of every
  // stream, then run one scene-stack update.
  std::function<void()> startRequestedScenes;
  // A requested new game: clear the whole scene stack (the UI stream too),
  // delete the movies and start a new game (which calls ResetSaveName).
  std::function<void()> startNewGame;

  // An engine command to the UI (cause engineCommand, sender "Engine"): true
  // when a receiver or panel took it.
  std::function<bool(UI::Action::Type type, const std::string& victim, double value, const std::string& text)>
      sendCommand;
  // Hands an action to the UI's routing: the named receivers, then the panels.
  std::function<void(const UI::ActionContext& action)> routeAction;

  // Show the name in the save dialog's edit box "SaveName".
  std::function<void(const std::string& name)> showSaveName;
  // Hide "LoadDialog" and collapse "LoadList".
  std::function<void()> closeLoadDialog;
  // After a manual save: perform the action the save-exit query held back.
  std::function<void()> proceedWithPendingAction;

  // Writes a whole file so that a failure leaves the old one as it was, and
  // says why it failed. Empty: platform::ReplaceFileAtomically.
  std::function<bool(const std::string& path, std::string_view data, platform::WriteFailure& failure)> writeFile;
};
