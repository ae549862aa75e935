#pragma once
// The save/load manager set up as the sample game sets up its own (its
// title and "LoadSaveInit" of its boot script) over a player's folder: to
// write saves for the game to load, and to read back the ones it wrote.
//
//   DemoSaves saves(userFolder);
//   ASSERT_TRUE(saves.manager.LoadGame("Lamp Room")) << saves.manager.LastError();
//   EXPECT_EQ(saves.Chunk("StrTable").value_or("none"), ...);

#include <filesystem>
#include <optional>
#include <string>

#include "base/game_flow_record.h"
#include "base/output_buffer.h"
#include "game_process.h"
#include "save/load_save.h"

class DemoSaves {
 public:
  explicit DemoSaves(const std::filesystem::path& folder, const std::string& title = kTitle)
      : manager(Host(flow, folder, title)) {
    LoadSaveConfig config;
    config.saveExtension = "sav";
    config.atticSaveName = "Lantern";
    config.atticExtension = "att";
    manager.Configure(config);
  }

  // A chunk's bytes in the game store, as last loaded or set; nothing when
  // it has no chunk under `key`.
  std::optional<std::string> Chunk(const char* key) {
    const OutputBuffer* chunk = manager.GameStore().GetChunk(key);
    if (!chunk) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(chunk->Data()), chunk->Length());
  }

  // The game-flow record that saves store and loads replace.
  GAMEFLOW flow;
  CLoadSave manager;

 private:
  static LoadSaveHost Host(GAMEFLOW& flow, const std::filesystem::path& folder, const std::string& title) {
    LoadSaveHost host;
    host.gameFlow = &flow;
    host.gameTitle = [title] { return title; };
    host.savedGamesFolder = [folder] { return folder.string(); };
    return host;
  }
};
