#pragma once
// The global "Player": the story clock, the current player's name and the
// players' inventories, tasks and journals. A trailing player name picks
// another player than the current one (any case; "" is the current one).
//
//   local t = Player.time                  -- { days = 2, hours = 13, minutes = 5 }
//   Player.time = { days = 3, hours = 8, minutes = 0 }
//   Player:Switch("Gull")
//   Player:AddInventoryItem(Inventory.key, false)
//   Player:HasInventoryItem(Inventory.key, "Keeper")
//   Player:AddTask("TASK_LIGHT_LAMP", function() return Flags.LAMP_LIT_FL end)
//   Player:LoadTaskCompletion("TASK_LIGHT_LAMP", function() return Flags.LAMP_LIT_FL end)
//   Player:AddJournalEntry("PAGE_DIARY", "ENTRY_ARRIVED")   -- page first
//
// A task's completion function stays with the scene whose script gave it.

#include <functional>

#include "base/game_flow_record.h"
#include "qvui/lua/lua_api.h"

class PlayerManager;

namespace Lua {

class CurPlayer : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.CurPlayer";

  // The state a completion function given from `L` lives in: its scene's
  // state, or null when `L` belongs to no scene (the function is not kept).
  using SceneState = std::function<lua_State*(lua_State* L)>;

  // Empty `sceneState`: the scene contexts of the scene stack are asked.
  CurPlayer(PlayerManager& players, GAMEFLOW& flow, SceneState sceneState = {});
  void PushMetatable(lua_State* L) override;

 private:
  static int Index(lua_State* L);
  static int NewIndex(lua_State* L);
  static int Switch(lua_State* L);
  static int AddInventoryItem(lua_State* L);
  static int RemoveInventoryItem(lua_State* L);
  static int ClearInventory(lua_State* L);
  static int HasInventoryItem(lua_State* L);
  static int GetInventoryIndex(lua_State* L);
  static int GetInventorySize(lua_State* L);
  static int AddTask(lua_State* L);
  static int LoadTaskCompletion(lua_State* L);
  static int AddJournalEntry(lua_State* L);

  PlayerManager& players_;
  GAMEFLOW& flow_;
  SceneState sceneState_;
};

}  // namespace Lua
