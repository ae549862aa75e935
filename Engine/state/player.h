#pragma once
// The players a game lets the user play, one at a time. Each Player owns its
// inventory, its journal (entries shown on pages, which are UI panels), its
// task list (tasks whose completion a script function decides) and the "yes"
// and "no" reply sounds of the task list. Its data live in its own archive
// tree "<DATA>.DAT" beside the program, with its boot chunk "<DATA>_BOOT_SC"
// ("PlayerInit") and its autotext file. Making a player current loads that
// data, rebuilds the UI for it and begins its UI stream; the current player
// answers the receivers "Engine_Journal" and "Engine_Tasklist".
//
// The PlayerManager holds the players the boot script declared ("PlayersInit")
// and keeps the chunk "PlayerChar" (the current player's name) and, per
// player, "<name>_PlayerData" (tasks, journal entries, inventory).
//
// A task's completion function lives in the scene state that gave it: when
// that state closes the function is gone, and a task without one is not
// complete until "LoadTaskCompletion" names it again.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qvui/actions/can_take_action.h"
#include "save/savable.h"
#include "sound/random_sound_list.h"
#include "state/inventory.h"

class CSound;
class CaptionBoard;
struct lua_State;

namespace Lua {
class PlayerInit;
class PlayersInit;
}  // namespace Lua

// What players ask of the rest of the engine besides what their inventories
// ask. Empty members do nothing and answer false or nothing.
struct PlayerHost {
  InventoryHost inventory;
  // Opens the player's tree "<dataName>.DAT" from the program's folder and
  // makes it the current player's tree; false when it cannot be opened.
  std::function<bool(const std::string& dataName)> openTree;
  // Runs the autotext file `name` from the tree and adds its texts (fatal
  // when it cannot be run).
  std::function<void(const std::string& tree, const std::string& name)> loadAutotext;
  // The text of an autotext key.
  std::function<std::optional<std::string>(const std::string& key)> autotext;
  // The UI rebuilt for the player (the current one's state saved first with
  // `saveUI`).
  std::function<void(const std::string& dataName, bool saveUI)> resetUI;
  // The reply sounds play through it; null: no reply sounds.
  CSound* sound = nullptr;
  CaptionBoard* captions = nullptr;
};

class Player : public UI::CanTakeAction {
 public:
  static constexpr const char* kJournalReceiver = "Engine_Journal";
  static constexpr const char* kTasklistReceiver = "Engine_Tasklist";
  static constexpr const char* kJournalItems = "JournalItems";
  static constexpr const char* kTasklistPanel = "TasklistDialog";
  static constexpr const char* kStreamSuffix = "_Stream";

  struct Task {
    std::string name;              // an autotext key and the name of its entry
    lua_State* state = nullptr;    // where its completion function lives
    bool done = false;
  };
  struct JournalEntry {
    std::string entry;  // an autotext key and the name of its UI object
    std::string page;   // the panel that shows it
    bool operator==(const JournalEntry&) const = default;
  };

  // The host must outlive the player.
  Player(std::string name, std::string dataName, const PlayerHost& host);
  ~Player() override;

  // Loads the player's data and makes its UI; false (changing nothing) when
  // its tree cannot be opened. A boot chunk or autotext file that cannot be
  // run is fatal.
  bool Activate(bool saveUI);
  // Its active UI stream ends and its inactive one begins.
  void ShowInactiveUI();
  // No tasks, entries or shown pages; the inventory emptied and inactive.
  void Reset();

  // A new task, its function on the top of `L`'s stack (popped); an existing
  // task is left as it is (the function is popped all the same).
  void AddTask(const std::string& task, lua_State* L);
  // The task's completion function is now the one on the top of `L` (popped);
  // a done task that is no longer complete becomes not done.
  void UpdateTask(const std::string& task, lua_State* L);
  // Runs the task's completion function; a task without one is not complete.
  bool IsTaskComplete(const Task& task);
  // The script state is closing: the functions that lived in it are gone.
  void ForgetScriptState(lua_State* L);

  void AddJournalEntry(const std::string& entry, const std::string& page);

  void RefreshInventory() { inventory_.Refresh(); }
  void OnEndStream(const std::string& stream) { inventory_.OnEndStream(stream); }

  // "Engine_Journal" and "Engine_Tasklist".
  bool TakeAction(const UI::ActionContext& context) override;

  // The player's chunk, and reading it back (after a Reset). Short data is the
  // iterator's fatal error (ShortData when it checks).
  void Save(OutputBuffer& out);
  void Load(MemIterator& in);
  static void Skip(MemIterator& in);

  const std::string& Name() const { return name_; }
  const std::string& DataName() const { return dataName_; }
  const std::string& SwitchToScene() const { return switchToScene_; }
  const std::string& SwitchAwayScene() const { return switchAwayScene_; }
  const std::string& AutotextFile() const { return autotextFile_; }
  Inventory& GetInventory() { return inventory_; }
  const std::vector<Task>& Tasks() const { return tasks_; }
  const std::vector<JournalEntry>& Entries() const { return entries_; }
  const std::vector<std::string>& ShownPages() const { return shownPages_; }
  const std::string& CurrentPage() const { return currentPage_; }
  RandomSoundList* YesList() { return yes_.get(); }
  RandomSoundList* NoList() { return no_.get(); }

 private:
  Task* FindTask(const std::string& name);
  void SetTaskFunction(lua_State* L, Task& task);
  void ShowJournalEntry(const JournalEntry& entry);
  void ShowTasklistEntry(const Task& task);
  void Send(UI::Action::Type type, const std::string& victim, double value, const std::string& text = {},
            const char* sender = "Engine");
  std::string Text(const std::string& key) const;
  void Reply(RandomSoundList* list);

  std::string name_;
  std::string dataName_;
  std::string switchToScene_;
  std::string switchAwayScene_;
  std::string autotextFile_;
  const PlayerHost& host_;
  Inventory inventory_;
  std::vector<Task> tasks_;
  std::unique_ptr<RandomSoundList> no_;
  std::unique_ptr<RandomSoundList> yes_;
  std::string currentPage_;
  std::vector<JournalEntry> entries_;
  std::vector<std::string> shownPages_;
};

class PlayerManager : public Savable {
 public:
  static constexpr const char* kChunkName = "PlayerChar";
  static constexpr const char* kPlayerChunkSuffix = "_PlayerData";
  static constexpr const char* kPlayerBufferName = "Journal/Tasklist";

  // Saved through `loadSave` (null: never saved).
  PlayerManager(CLoadSave* loadSave, PlayerHost host);
  ~PlayerManager() override;

  // Boot: one player per declared character. A starting player that is not
  // among them is fatal. A boot script that declared nothing leaves the game
  // without players.
  void LoadPlayers(const Lua::PlayersInit& init);
  bool HasPlayers() const { return !players_.empty(); }

  // The player of that name in any case; null when none.
  Player* FindPlayer(const std::string& name) const;
  // Fatal ("Invalid player") for an unknown name.
  Player& GetPlayer(const std::string& name) const;
  // The current player; null before the first one was made current.
  Player* Current() const;
  const std::string& CurrentName() const { return currentName_; }
  const std::string& StartingPlayer() const { return startingPlayer_; }
  const std::string& StartingDataName() const { return startingDataName_; }

  // False for a name that is no player, or when its tree cannot be opened
  // (the previous player is current again). With `skipIfCurrent` the current
  // player's name changes nothing.
  bool SetCurrentPlayer(const std::string& name, bool skipIfCurrent, bool saveUI);
  // A new game: every player reset, the starting player current.
  void ResetAll();
  // The current player's inventory made again in the panel.
  void RefreshCurrentPlayer();
  // What the scene stack tells: a stream ended, a script state closed.
  void OnEndStream(const std::string& stream);
  void OnScriptStateClosed(lua_State* L);

  void OnSave(const std::string& saveName) override;
  void OnLoad() override;
  bool CheckChunk(SavableChunkStore& store, std::string& problem) const override;

  const std::map<std::string, std::unique_ptr<Player>>& Players() const { return players_; }
  const PlayerHost& Host() const { return host_; }

 private:
  PlayerHost host_;
  std::string currentName_;
  std::map<std::string, std::unique_ptr<Player>> players_;
  std::string startingPlayer_;
  std::string startingDataName_;
  uint16_t playerCount_ = 0;
};
