#pragma once
// The players of a game as far as their save chunks reach them: the items
// Lantern (held in hand), Letter (viewable), Coins (index) and Map (runs a
// scene), and the players Keeper (starting) and Gull over a game state's
// save/load manager and scene stack. No player's tree can be opened.

#include <lua.hpp>

#include <memory>

#include "game_state.h"
#include "scene/values/rect_script.h"
#include "script/script_state.h"
#include "state/inventory.h"
#include "state/inventory_init.h"
#include "state/player.h"
#include "state/player_init.h"

namespace fuzz {

class PlayersState {
 public:
  explicit PlayersState(GameState& game) {
    flags_.Load({"LAMP_FL"});
    {
      Lua::RectHelper rects;
      Lua::InventoryInit items("Inventory_SC", flags_);
      lua_State* L = Lua::State::CreateAndInit(false, "Inventory_SC");
      luaL_dostring(L,
                    "InventoryInit:Create{ ovl = 'Items',"
                    "  Lantern = { srcRect = Rect:New(0, 0, 8, 8), isViewable = false, pickupFlag = 'LAMP_FL' },"
                    "  Letter = { srcRect = Rect:New(8, 0, 16, 8), isViewable = true, popUpScene = 'letter' },"
                    "  Coins = { srcRect = Rect:New(0, 8, 8, 16), isViewable = false, tableIndex = 'COINS_VT' },"
                    "  Map = { srcRect = Rect:New(8, 8, 16, 16), isViewable = false, popUpScene = 'map' } }");
      lua_close(L);
      Inventory::BuildItemInfo(items);
    }
    PlayerHost host;
    host.inventory.stack = game.stack.get();
    players = std::make_unique<PlayerManager>(&game.Manager(), host);
    Lua::PlayersInit init("Boot_SC");
    lua_State* L = Lua::State::CreateAndInit(false, "Boot_SC");
    luaL_dostring(L, "PlayersInit:Create{ startingPlayer = 'Keeper', characters = { Keeper = 'keeper', Gull = 'gull' } }");
    lua_close(L);
    players->LoadPlayers(init);
  }

  std::unique_ptr<PlayerManager> players;

 private:
  EngineFlags flags_{nullptr};
};

}  // namespace fuzz
