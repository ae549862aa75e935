/*
 * Each player keeps its tasks, journal entries and inventory as plain data and mirrors them to the
 * UI with actions; the manager decides which player is current. A change is recorded at once but
 * sent to the UI only while that player's inventory is active, and Activate replays the records so
 * that a rebuilt UI catches up. Its order matters: the tree is opened before the boot chunk is
 * read, autotext loaded before texts are looked up, and the UI rebuilt before entries are sent to
 * it. Tasks borrow a lua_State, so a closing state must be reported through OnScriptStateClosed.
 */
#include "state/player.h"

#include <lua.hpp>

#include <algorithm>

#include "base/errors.h"
#include "base/mem_iterator.h"
#include "base/names.h"
#include "base/output_buffer.h"
#include "platform/os/text.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "save/savable_chunk_store.h"
#include "scene/stack.h"
#include "script/script_state.h"
#include "state/player_init.h"

namespace {

// The options of a player's UI streams: manual, no input captured, saved.
StreamOptions PlayerStreamOptions() {
  StreamOptions options;
  options.ends = StreamOptions::Manual;
  options.captureInput = false;
  options.restartParent = false;
  options.isUI = false;
  options.saved = true;
  return options;
}

}  // namespace

// The upper-cased data name is the stem of other names: "keeper" becomes "KEEPER", whose boot
// chunk is "KEEPER_BOOT_SC". Without a sound system both reply lists stay null, which Activate,
// TakeAction and Reply test for.
Player::Player(std::string name, std::string dataName, const PlayerHost& host)
    : name_(std::move(name)), dataName_(MakeUpperCopy(dataName)), host_(host), inventory_(host.inventory) {
  if (host_.sound) {
    no_ = std::make_unique<RandomSoundList>(*host_.sound, host_.captions);
    yes_ = std::make_unique<RandomSoundList>(*host_.sound, host_.captions);
  }
}

Player::~Player() = default;

// ---- activation -------------------------------------------------------------------

bool Player::Activate(bool saveUI) {
  // Opening the tree comes first, while no member has changed, so SetCurrentPlayer can go back to
  // the previous player. A host without openTree fails in the same way.
  if (!host_.openTree || !host_.openTree(dataName_)) return false;

  const std::string bootChunk = dataName_ + "_BOOT_SC";
  // Built before the state is created and read after it is closed: the chunk fills it by calling
  // PlayerInit:Create while it runs. A chunk that never calls Create leaves the names empty, and
  // then no UI stream begins.
  Lua::PlayerInit init(bootChunk);
  std::string loadError;
  lua_State* L = Lua::State::Create(dataName_, bootChunk, &loadError);
  if (!L) FatalUnloadableFile(bootChunk, loadError);
  lua_close(L);
  switchToScene_ = init.SwitchToScene();
  switchAwayScene_ = init.SwitchAwayScene();
  autotextFile_ = init.AutotextFile();

  if (host_.loadAutotext) host_.loadAutotext(dataName_, autotextFile_);
  inventory_.Activate();
  if (host_.resetUI) host_.resetUI(dataName_, saveUI);

  // The page list has to start empty, because ShowJournalEntry sends a page's title only for a
  // page not yet listed; a stale list would leave the rebuilt UI without titles. Replaying the
  // entries in their stored order gives the pages the same positions as before.
  shownPages_.clear();
  for (const JournalEntry& entry : entries_) ShowJournalEntry(entry);
  for (const Task& task : tasks_) ShowTasklistEntry(task);

  for (auto [list, names] : {std::pair{yes_.get(), &init.TaskYesSounds()}, std::pair{no_.get(), &init.TaskNoSounds()}}) {
    if (!list) continue;
    list->Assign(*names);
    list->SetNoCaption(true);
  }

  if (Stack* stack = host_.inventory.stack) {
    // The player's own inactive UI gives way to its active one.
    if (!switchAwayScene_.empty()) stack->EndStream(switchAwayScene_ + kStreamSuffix);
    // The stream is named after its scene, so "KeeperUI" plays in "KeeperUI_Stream", and
    // ShowInactiveUI ends it by that same name. An empty scene name means there is no such UI.
    if (!switchToScene_.empty())
      stack->BeginStream(switchToScene_ + kStreamSuffix, "", switchToScene_, 0, PlayerStreamOptions());
  }
  // Both names are set again on each activation, so they lead to the player activated last.
  // ~PlayerManager sets them to null.
  if (host_.inventory.setHandler) {
    host_.inventory.setHandler(kJournalReceiver, this);
    host_.inventory.setHandler(kTasklistReceiver, this);
  }
  return true;
}

// The reverse of the stream step in Activate. SetCurrentPlayer calls it only once the next player
// is active, so a failed switch leaves this player's UI stream running.
void Player::ShowInactiveUI() {
  Stack* stack = host_.inventory.stack;
  if (!stack) return;
  if (!switchToScene_.empty()) stack->EndStream(switchToScene_ + kStreamSuffix);
  if (!switchAwayScene_.empty())
    stack->BeginStream(switchAwayScene_ + kStreamSuffix, "", switchAwayScene_, 0, PlayerStreamOptions());
}

// The scene names, autotext file and sound lists stay as they are, since the next Activate sets
// them again. Nothing is sent to the UI here: ResetAll and OnLoad activate a player afterwards.
void Player::Reset() {
  tasks_.clear();
  entries_.clear();
  shownPages_.clear();
  currentPage_.clear();
  // Emptied in place: the inventory may be registered as "Engine_Inv".
  inventory_.Clear();
}

// ---- tasks ------------------------------------------------------------------------

Player::Task* Player::FindTask(const std::string& name) {
  // The match is exact, case included. The pointer leads into tasks_ and is good only until the
  // vector grows or is cleared, so callers look the task up again after running a completion
  // function.
  auto found = std::find_if(tasks_.begin(), tasks_.end(), [&](const Task& task) { return task.name == name; });
  return found == tasks_.end() ? nullptr : &*found;
}

// Expects the function on the top of L. IsTaskComplete fetches it by the same state, player and
// task name, so the pointer and the stored field have to change together.
void Player::SetTaskFunction(lua_State* L, Task& task) {
  task.state = L;
  // Kept in the state's table of this player: the function goes with the state.
  Lua::SetObjectField(L, task.name.c_str(), this);
}

void Player::AddTask(const std::string& name, lua_State* L) {
  // The caller has already pushed the function, so this path must pop it too or L's stack would
  // grow with each repeated call. A second task of the same name could never be reached, as
  // FindTask stops at the first.
  if (FindTask(name)) {
    lua_pop(L, 1);
    return;
  }
  tasks_.push_back({name, nullptr, false});
  SetTaskFunction(L, tasks_.back());
  // The UI is the current player's: another player's task is shown when
  // that player becomes current (Activate).
  if (inventory_.IsActive()) ShowTasklistEntry(tasks_.back());
}

void Player::UpdateTask(const std::string& name, lua_State* L) {
  Task* task = FindTask(name);
  if (!task) {
    lua_pop(L, 1);
    return;
  }
  // Only a done task is tested right away; an open one waits until the user marks it. After a load
  // this checks a restored mark: done, with a function that now answers false, turns the mark back
  // to 0. The last operand of the condition is an assignment, so a task that is gone after the
  // call skips the block.
  SetTaskFunction(L, *task);
  // The function may add tasks, which moves them: the task is found again.
  if (task->done && !IsTaskComplete(*task) && (task = FindTask(name))) {
    task->done = false;
    if (inventory_.IsActive()) Send(UI::Action::SetValue, task->name, 0.0);
  }
}

bool Player::IsTaskComplete(const Task& task) {
  // Copies: the function may add tasks, which moves them.
  const std::string name = task.name;
  lua_State* L = task.state;
  // The state is null after Load and after ForgetScriptState. From here on `task` is not read
  // again, since the call below may leave the reference dangling.
  if (!L) return false;
  // This pushes one value, and each return below pops one, so L's stack ends at the height it had.
  Lua::GetObjectField(L, name.c_str(), this);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  if (lua_pcall(L, 0, 1, 0) != 0) Lua::RaiseCallError(L, (name + " tasklist completion error: %s").c_str());
  // The test is strict on purpose of the rule, not of Lua's truth: a function that returns nothing
  // yields nil, and one that returns 0 would count as true in lua_toboolean. Both are warned about
  // and taken as not complete.
  if (!lua_isboolean(L, -1)) {
    ReportWarning("Player::IsTaskComplete",
                  Format("The completion function of task %s did not answer true or false", name.c_str()));
    lua_pop(L, 1);
    return false;
  }
  const bool complete = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return complete;
}

// Tasks and their done marks remain; only the pointer goes, since a later IsTaskComplete would
// otherwise call into a closed state. L is compared and never used.
void Player::ForgetScriptState(lua_State* L) {
  for (Task& task : tasks_)
    if (task.state == L) task.state = nullptr;
}

// ---- journal ----------------------------------------------------------------------

void Player::AddJournalEntry(const std::string& entry, const std::string& page) {
  const JournalEntry added{entry, page};
  // An entry is a duplicate only when both names match: "Letter" on "Page1" given twice is kept
  // once, while "Letter" on "Page2" is a new entry.
  if (std::find(entries_.begin(), entries_.end(), added) != entries_.end()) return;
  entries_.push_back(added);
  // Another player's entry waits for that player's own UI (Activate).
  if (inventory_.IsActive()) ShowJournalEntry(added);
}

// A missing source or an unknown key gives "", so an entry still gets its object and only its text
// is empty.
std::string Player::Text(const std::string& key) const {
  std::optional<std::string> text = host_.autotext ? host_.autotext(key) : std::nullopt;
  return text.value_or(std::string());
}

void Player::Send(UI::Action::Type type, const std::string& victim, double value, const std::string& text,
                  const char* sender) {
  if (!host_.inventory.takeAction) return;
  host_.inventory.takeAction(
      UI::ActionContext(UI::Action(UI::Event::EngineCommand, type, victim.c_str(), sender), value, text));
}

void Player::ShowJournalEntry(const JournalEntry& entry) {
  // A page is listed with its first entry, and its title is added at the same moment, so list
  // position and title order agree. Entries on "People", "Places", "People" add two titles, at
  // positions 0 and 1; TakeAction later turns such a position back into a page.
  if (std::find(shownPages_.begin(), shownPages_.end(), entry.page) == shownPages_.end()) {
    shownPages_.push_back(entry.page);
    Send(UI::Action::AddText, kJournalItems, 1.0, Text(entry.page), kJournalReceiver);
  }
  // The object is created before its text is sent, because the text is addressed to it by name.
  if (host_.inventory.createObject) host_.inventory.createObject(entry.entry, "JournalEntry", entry.page, true);
  Send(UI::Action::AddText, entry.entry, 0.0, Text(entry.entry));
}

void Player::ShowTasklistEntry(const Task& task) {
  if (host_.inventory.createObject) host_.inventory.createObject(task.name, "TasklistEntry", kTasklistPanel, true);
  Send(UI::Action::SetText, task.name, 0.0, Text(task.name));
  if (task.done) Send(UI::Action::SetValue, task.name, 1.0);
}

// ---- receivers --------------------------------------------------------------------

void Player::Reply(RandomSoundList* list) {
  // A list that is still playing is left to finish, so quick repeated marks do not start it again.
  // The two lists are tested separately.
  if (list && !list->IsPlaying()) list->PlayRandom();
}

// True means the action was handled, even if nothing changed; false is for another victim or for a
// type that the receiver does not know.
bool Player::TakeAction(const UI::ActionContext& context) {
  const std::string victim = context.GetVictim();
  const UI::Action::Type type = context.GetType();
  if (victim == kJournalReceiver) {
    if (type == UI::Action::Show) {
      if (!currentPage_.empty()) Send(UI::Action::Show, currentPage_, 0.0);
      return true;
    }
    if (type == UI::Action::SetText) {
      // With three pages, 0 up to but not including 3 is accepted, and 2.7 picks page 2 because
      // the cast drops the fraction. The negated form of the test also turns away a NaN, which
      // must not reach the cast.
      const double position = context.GetValue();
      // A position that names no shown page changes nothing.
      if (!(position >= 0 && position < static_cast<double>(shownPages_.size()))) return true;
      currentPage_ = shownPages_[static_cast<size_t>(position)];
      // Hiding all pages and then showing one leaves a single visible page without having to know
      // which was open before.
      for (const std::string& page : shownPages_) Send(UI::Action::Hide, page, 0.0);
      Send(UI::Action::SetValue, currentPage_, 0.0);
      Send(UI::Action::Show, currentPage_, 0.0);
      return true;
    }
    return false;
  }
  if (victim == kTasklistReceiver) {
    if (type == UI::Action::Hide) {
      if (no_) no_->ClearCaption();
      if (yes_) yes_->ClearCaption();
      return true;
    }
    if (type == UI::Action::SetValue) {
      // ShowTasklistEntry names each UI entry after its task, so the sender's name leads back to
      // the task.
      const std::string name = context.GetSender();
      Task* task = FindTask(name);
      // An entry that names no task has nothing to answer.
      if (!task) return true;
      if (context.GetValue() == 0.0) {
        // The user cannot clear a mark: the entry shows the task as it is.
        Send(UI::Action::SetValue, task->name, task->done ? 1.0 : 0.0);
      } else if (task->done) {
        // Marked again: nothing to test.
      } else if (IsTaskComplete(*task)) {
        // Found again: the function may have added tasks, which moves them.
        if ((task = FindTask(name))) task->done = true;
        Reply(yes_.get());
      } else {
        // The entry already carries the user's mark, so a failed test has to take it back, while
        // the branch above sends nothing. The copy `name` is used because `task` may dangle once
        // the function has run.
        Send(UI::Action::SetValue, name, 0.0);
        Reply(no_.get());
      }
      return true;
    }
    return false;
  }
  return false;
}

// ---- saving -----------------------------------------------------------------------

void Player::Save(OutputBuffer& out) {
  // The order is a contract with ReadSavedPlayer, Load and Skip: task count, tasks, entry count,
  // entries, inventory. A task's state is not written, so its function has to be supplied again
  // after loading.
  out << static_cast<int32_t>(tasks_.size());
  for (const Task& task : tasks_) out << task.name << static_cast<char>(task.done ? 1 : 0);
  out << static_cast<int32_t>(entries_.size());
  for (const JournalEntry& entry : entries_) out << entry.entry << entry.page;
  inventory_.Write(out);
}

namespace {

// Holds what was read without needing a Player, so that Load and the static Skip can share one
// reader.
struct SavedPlayer {
  std::vector<std::pair<std::string, bool>> tasks;
  std::vector<Player::JournalEntry> entries;
};

SavedPlayer ReadSavedPlayer(MemIterator& in) {
  SavedPlayer saved;
  // A task is at least a name's length and a byte; an entry two lengths.
  const int32_t taskCount = ReadRecordCount(in, 4 + 1);
  for (int32_t i = 0; i < taskCount; ++i) {
    std::string name;
    // Any byte other than 0 counts as done.
    char done = 0;
    in >> name >> done;
    saved.tasks.emplace_back(std::move(name), done != 0);
  }
  const int32_t entryCount = ReadRecordCount(in, 4 + 4);
  for (int32_t i = 0; i < entryCount; ++i) {
    Player::JournalEntry entry;
    in >> entry.entry >> entry.page;
    saved.entries.push_back(std::move(entry));
  }
  return saved;
}

}  // namespace

void Player::Load(MemIterator& in) {
  // Everything up to the inventory is read before a member changes. Tasks are then appended, while
  // entries are replaced, which is why a Reset must come first. The UI hears nothing until
  // Activate.
  SavedPlayer saved = ReadSavedPlayer(in);
  for (auto& [name, done] : saved.tasks) tasks_.push_back({std::move(name), nullptr, done});
  entries_ = std::move(saved.entries);
  inventory_.Read(in);
}

// Reads the same fields as Load and drops them, which lets CheckChunk try a chunk without changing
// a player. A change of format has to be made for both.
void Player::Skip(MemIterator& in) {
  ReadSavedPlayer(in);
  Inventory::Skip(in);
}

// ---- the manager ------------------------------------------------------------------

PlayerManager::PlayerManager(CLoadSave* loadSave, PlayerHost host) : Savable(loadSave), host_(std::move(host)) {}

// Players refer to host_, which is declared before players_ and therefore destroyed after them.
PlayerManager::~PlayerManager() {
  // The current player's receivers leave with it.
  if (Current() && host_.inventory.setHandler)
    for (const char* name : {Inventory::kReceiverName, Player::kJournalReceiver, Player::kTasklistReceiver})
      host_.inventory.setHandler(name, nullptr);
}

void PlayerManager::LoadPlayers(const Lua::PlayersInit& init) {
  players_.clear();
  currentName_.clear();
  startingDataName_.clear();
  if (!init.Declared()) return;
  startingPlayer_ = init.StartingPlayer();
  playerCount_ = static_cast<uint16_t>(init.Characters().size());
  for (const auto& [name, dataName] : init.Characters()) {
    players_[name] = std::make_unique<Player>(name, dataName, host_);
    if (platform::EqualsIgnoringAsciiCase(name, startingPlayer_)) startingDataName_ = MakeUpperCopy(dataName);
  }
  // Still empty means that no declared name matched, in any case of letters: "keeper" would have
  // matched "Keeper".
  if (startingDataName_.empty())
    FatalError("Player Loader", Format("%s was specified as the default player in boot.bwf, but that name was not "
                                       "found in the list of player details",
                                       startingPlayer_.c_str()));
}

Player* PlayerManager::FindPlayer(const std::string& name) const {
  // The exact name goes first because two players may differ only in case. With "GULL" and "Gull"
  // declared, each is found by its own spelling, and "gull" gives "GULL", which sorts first in the
  // map.
  auto exact = players_.find(name);
  if (exact != players_.end()) return exact->second.get();
  for (const auto& [declared, player] : players_)
    if (platform::EqualsIgnoringAsciiCase(declared, name)) return player.get();
  return nullptr;
}

Player& PlayerManager::GetPlayer(const std::string& name) const {
  Player* player = FindPlayer(name);
  if (!player) FatalError("Internal Error", "Invalid player " + name);
  return *player;
}

// SetCurrentPlayer stores the declared spelling, so the exact lookup succeeds here. An empty name
// means that no player is current.
Player* PlayerManager::Current() const { return currentName_.empty() ? nullptr : FindPlayer(currentName_); }

bool PlayerManager::SetCurrentPlayer(const std::string& name, bool skipIfCurrent, bool saveUI) {
  Player* next = FindPlayer(name);
  if (!next) return false;
  Player* previous = Current();
  if (skipIfCurrent && previous == next) return true;
  if (previous) previous->GetInventory().DeactivatePlayer();
  const std::string previousName = currentName_;
  // The name changes before Activate, so anything the activation calls that asks for the current
  // player gets the new one. On failure the copy puts the old name back.
  currentName_ = next->Name();
  if (!next->Activate(saveUI)) {
    currentName_ = previousName;
    // The previous player goes on as it was.
    if (previous) previous->GetInventory().Activate();
    return false;
  }
  // Making the current player current again keeps its active UI.
  if (previous && previous != next) previous->ShowInactiveUI();
  return true;
}

void PlayerManager::ResetAll() {
  if (players_.empty()) return;
  for (auto& [name, player] : players_) player->Reset();
  // skipIfCurrent is false because the starting player may already be current, and its UI must
  // still be rebuilt after the reset.
  if (!SetCurrentPlayer(startingPlayer_, false, false))
    FatalMissingFile(startingDataName_ + ".DAT");
}

void PlayerManager::RefreshCurrentPlayer() {
  if (Player* player = Current()) player->RefreshInventory();
}

void PlayerManager::OnEndStream(const std::string& stream) {
  if (Player* player = Current()) player->OnEndStream(stream);
}

void PlayerManager::OnScriptStateClosed(lua_State* L) {
  // All players are told, not just the current one, because a script can give a task to any player
  // by name.
  for (auto& [name, player] : players_) player->ForgetScriptState(L);
}

void PlayerManager::OnSave(const std::string&) {
  SavableChunkStore* store = Store();
  if (!store || players_.empty()) return;
  auto chunk = std::make_unique<OutputBuffer>(kChunkName);
  *chunk << currentName_;
  store->SetChunk(std::move(chunk), kChunkName);
  // Each player gets a chunk of its own under its declared name, such as "Keeper_PlayerData",
  // whether or not it is current.
  for (auto& [name, player] : players_) {
    auto data = std::make_unique<OutputBuffer>(kPlayerBufferName);
    player->Save(*data);
    store->SetChunk(std::move(data), name + kPlayerChunkSuffix);
  }
}

// Goes through the chunks that OnLoad uses without changing a player. A save without the
// "PlayerChar" chunk is accepted, and OnLoad then leaves the players as they are.
bool PlayerManager::CheckChunk(SavableChunkStore& store, std::string& problem) const {
  if (!store.GetChunk(kChunkName)) return true;
  std::string name;
  if (!CheckChunkReads(store, kChunkName, problem, [&](MemIterator& in) { in >> name; })) return false;
  if (!FindPlayer(name)) {
    problem = "The saved current player " + name + " is not a player of this game";
    return false;
  }
  for (const auto& [declared, player] : players_)
    if (!CheckChunkReads(store, declared + kPlayerChunkSuffix, problem, &Player::Skip)) return false;
  return true;
}

void PlayerManager::OnLoad() {
  SavableChunkStore* store = Store();
  OutputBuffer* chunk = store ? store->GetChunk(kChunkName) : nullptr;
  if (!chunk) return;
  std::string name;
  {
    MemIterator in(*chunk, kChunkName);
    in >> name;
  }
  // With no current name, SetCurrentPlayer below finds no previous player, so it neither
  // deactivates one nor begins its inactive UI. A player without a chunk of its own simply stays
  // reset.
  currentName_.clear();
  for (auto& [declared, player] : players_) {
    player->Reset();
    if (OutputBuffer* data = store->GetChunk(declared + kPlayerChunkSuffix)) {
      MemIterator in(*data, kPlayerBufferName);
      player->Load(in);
    }
  }
  Player& current = GetPlayer(name);
  if (!SetCurrentPlayer(current.Name(), false, false)) FatalMissingFile(current.DataName() + ".DAT");
}
