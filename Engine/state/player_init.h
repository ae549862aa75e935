#pragma once
// The boot objects of the players. "PlayersInit", in "Boot_SC", declares who
// can be played and who is played first; each value is the player's data
// name, which names its tree "<DATA>.DAT" and its boot chunk "<DATA>_BOOT_SC":
//
//   PlayersInit:Create{ startingPlayer = "Keeper",
//                       characters = { Keeper = "keeper", Gull = "gull" } }
//
// "PlayerInit", in a player's boot chunk, names the player's UI scenes, its
// autotext file and the task list's reply sounds (one name or a list):
//
//   PlayerInit:Create{ switchToScene = "KeeperUI", switchAwayScene = "",
//                      autotextFile = "KeeperTexts",
//                      taskYesSounds = "Yes1", taskNoSounds = { "No1", "No2" } }

#include <map>
#include <string>
#include <vector>

#include "script/boot_object.h"

namespace Lua {

class PlayersInit : public BootObject {
 public:
  explicit PlayersInit(const std::string& stateKey);

  // Whether Create was called at all.
  bool Declared() const { return declared_; }
  const std::string& StartingPlayer() const { return startingPlayer_; }
  // Declared name -> upper-cased data name.
  const std::map<std::string, std::string>& Characters() const { return characters_; }

 private:
  void Create(lua_State* L);

  bool declared_ = false;
  std::string startingPlayer_;
  std::map<std::string, std::string> characters_;
};

class PlayerInit : public BootObject {
 public:
  explicit PlayerInit(const std::string& stateKey);

  const std::string& SwitchToScene() const { return switchToScene_; }
  const std::string& SwitchAwayScene() const { return switchAwayScene_; }
  const std::string& AutotextFile() const { return autotextFile_; }
  const std::vector<std::string>& TaskYesSounds() const { return yesSounds_; }
  const std::vector<std::string>& TaskNoSounds() const { return noSounds_; }

 private:
  void Create(lua_State* L);

  std::string switchToScene_;
  std::string switchAwayScene_;
  std::string autotextFile_;
  std::vector<std::string> yesSounds_;
  std::vector<std::string> noSounds_;
};

}  // namespace Lua
