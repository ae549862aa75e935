// Players: the switch between them with their UI and inventories, the
// journal, the task list with its completion functions and reply sounds, the
// chunks "PlayerChar" and "<name>_PlayerData", and the scripts' "Player",
// "PlayersInit" and "PlayerInit".
#include "state/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/output_buffer.h"
#include "inventory_fixture.h"
#include "save/load_save.h"
#include "save/savable_chunk_store.h"
#include "scene_fixture.h"
#include "sound_fixture.h"
#include "state/autotext.h"
#include "state/autotext_init.h"
#include "state/player_init.h"
#include "state/player_script.h"
#include "temp_folder.h"

namespace {

// Builds by hand the bytes a chunk should hold, so that tests can compare saved chunks exactly or
// put damaged ones in the store. Each writer appends to `bytes` and returns the object itself, so
// a whole chunk reads as one chain of calls.
struct SavedBytes {
  std::string bytes;
  SavedBytes& Int(int32_t value) {
    // Lowest byte first, on any host: Int(10) appends 0a 00 00 00. The cast to unsigned comes
    // before the shift so that a negative value shifts in zeros and not copies of its sign bit.
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xff);
    return *this;
  }
  SavedBytes& Byte(char value) {
    bytes += value;
    return *this;
  }
  // A four-byte length and then the characters, with no terminator: Str("A") gives 01 00 00 00 41,
  // and an empty text is just four zero bytes.
  SavedBytes& Str(const std::string& text) {
    Int(static_cast<int32_t>(text.size()));
    bytes += text;
    return *this;
  }
};

// Two players, Keeper (data "KEEPER", starting) and Gull (data "GULL"), whose
// boot chunks and autotext files are loose scripts in their folders; Keeper
// has an inactive UI scene, Gull none. Opened trees are recorded; a tree in
// `missingTrees` cannot be opened. UI resets go into `ui` as "reset KEEPER"
// ("reset GULL saving" when the old UI is saved) and refresh the current
// inventory, as the UI manager does.
class Players : public InventoryFixture, public SoundFixture {
 protected:
  // The order matters here. The script folder is set and the files are written before Boot runs,
  // and `players` is assigned before Boot and before a stream can end, because the callbacks reach
  // the manager through that pointer.
  Players() {
    savedConfig = Lua::State::GetConfig();
    Lua::State::Config config;
    // Points script loading at the temporary folder, so "KEEPER/KeeperTexts.lua" resolves to the
    // file written below.
    config.archiveFolder = scripts.Path().string() + "/";
    Lua::State::SetConfig(config);
    Write("KEEPER/KEEPER_BOOT_SC.lua",
          "PlayerInit:Create{ switchToScene = 'KeeperUI', switchAwayScene = 'KeeperAway', "
          "autotextFile = 'KeeperTexts', taskYesSounds = 'YES', taskNoSounds = { 'NO', 'NO' } }");
    Write("KEEPER/KeeperTexts.lua",
          "AutotextInit:Create{ PAGE_DIARY = 'Diary', PAGE_LOG = 'Log', ENTRY_ARRIVED = 'I arrived.', "
          "TASK_LAMP = 'Light the lamp' }");
    Write("GULL/GULL_BOOT_SC.lua",
          "PlayerInit:Create{ switchToScene = 'GullUI', switchAwayScene = '', autotextFile = 'GullTexts' }");
    Write("GULL/GullTexts.lua", "AutotextInit:Create{ TASK_FLY = 'Fly' }");
    WriteFile("YES.bws", PcmBws(1, 11025, 8, std::string(11025, '\x90')));
    WriteFile("NO.bws", PcmBws(1, 11025, 8, std::string(11025, '\x70')));
    EXPECT_TRUE(sound.InitSoundSystem());

    PlayerHost playerHost;
    playerHost.inventory = host;
    playerHost.openTree = [this](const std::string& dataName) {
      // The name is recorded before the answer is given, so `opened` lists failed attempts as well
      // as successful ones.
      opened.push_back(dataName);
      return !missingTrees.contains(dataName);
    };
    playerHost.loadAutotext = [this](const std::string& tree, const std::string& name) {
      // The two names change places: the host callback gets the tree first, while LoadAutotextFile
      // takes the file name first and the tree last.
      Lua::LoadAutotextFile(autotext, name, tree);
    };
    playerHost.autotext = [this](const std::string& key) { return autotext.Lookup(key); };
    // Writes the record first and refreshes second, so in `ui` the "reset" line comes before the
    // "create" lines that the refresh causes. It dereferences `players`, so it may run only once
    // the manager has been assigned.
    playerHost.resetUI = [this](const std::string& dataName, bool saveUI) {
      ui.push_back("reset " + dataName + (saveUI ? " saving" : ""));
      players->RefreshCurrentPlayer();
    };
    playerHost.sound = &sound;
    playerHost.captions = &autotext;
    players = std::make_unique<PlayerManager>(&saves, std::move(playerHost));
    // Passes the end of a stream on to the manager, which otherwise would not hear that a reply
    // sound or a UI scene has finished.
    onStreamEnded = [this](const std::string& stream) { players->OnEndStream(stream); };
    // The case is mixed on purpose: 'keeper' must find the player Keeper, and the data names
    // 'keeper' and 'Gull' must come out as "KEEPER" and "GULL", the names of the folders written
    // above.
    Boot("PlayersInit:Create{ startingPlayer = 'keeper', characters = { Keeper = 'keeper', Gull = 'Gull' } }");
  }
  // The configuration is shared by all Lua states of the process, so it has to be put back or
  // later tests would look for scripts in a temporary folder that is gone.
  ~Players() override { Lua::State::SetConfig(savedConfig); }

  // Makes the folders on the way, since names such as "GULL/GullTexts.lua" carry one. The stream
  // is a temporary, so the file is flushed and closed by the end of the statement and can be read
  // at once.
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories((scripts / name).parent_path());
    std::ofstream(scripts / name) << text;
  }
  // Runs `code` as the boot script and hands what it declared to the manager. `init` is made
  // before the state and so outlives it. A script error fails the test and leaves only this
  // function: LoadPlayers is skipped, but the calling test goes on.
  void Boot(const std::string& code) {
    Lua::PlayersInit init("Boot_SC");
    ScopedLuaState state(Lua::State::CreateAndInit(false, "Boot_SC"));
    ASSERT_EQ(RunLua(state.L, code), "");
    players->LoadPlayers(init);
  }
  Player& Keeper() { return players->GetPlayer("Keeper"); }
  Player& Gull() { return players->GetPlayer("Gull"); }
  // An action as a control of the UI would send it. Note that Action takes the receiver before the
  // sender, the reverse of this helper's order.
  UI::ActionContext From(const char* sender, UI::Action::Type type, const char* receiver, double value) {
    return UI::ActionContext(UI::Action(UI::Event::ButtonClicked, type, receiver, sender), value);
  }
  // The lines of `ui` that start with `prefix`; the record starts anew.
  std::vector<std::string> TakeUI(const std::string& prefix) {
    std::vector<std::string> kept;
    // The qualified call is needed because this overload hides the fixture's own. It empties the
    // whole record, so lines without the prefix are lost too; TakeUI("") therefore serves to
    // discard what came before a step.
    for (const std::string& line : InventoryFixture::TakeUI())
      if (line.starts_with(prefix)) kept.push_back(line);
    return kept;
  }
  std::string Chunk(const std::string& key) {
    OutputBuffer* chunk = saves.GameStore().GetChunk(key);
    return chunk ? std::string(reinterpret_cast<const char*>(chunk->Data()), chunk->Length()) : "<none>";
  }
  // Puts raw bytes under `key` in place of what a save left there, without going through the
  // players' own writer.
  void PutChunk(const std::string& key, const std::string& bytes) {
    auto chunk = std::make_unique<OutputBuffer>("test");
    chunk->AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    saves.GameStore().SetChunk(std::move(chunk), key);
  }

  Lua::State::Config savedConfig;
  TempFolder scripts{"players"};
  CLoadSave saves{LoadSaveHost{}};
  CAutotext autotext;
  std::vector<std::string> opened;
  std::set<std::string> missingTrees;
  // Declared last so that it is destroyed first: the manager holds pointers to `saves`, `autotext`
  // and the base fixture's `sound`, which must still exist while it goes.
  std::unique_ptr<PlayerManager> players;
};

// The starting player's name stays as the script wrote it ("keeper"), while data names are given
// in capitals. Names are only compared without regard to case.
TEST_F(Players, TheBootDeclaresThePlayers) {
  EXPECT_EQ(players->StartingPlayer(), "keeper");
  EXPECT_EQ(players->StartingDataName(), "KEEPER");
  EXPECT_EQ(Gull().DataName(), "GULL");
  EXPECT_EQ(players->FindPlayer("GULL"), &Gull()) << "names match in any case";
  EXPECT_EQ(players->Current(), nullptr) << "nobody is current before the new game";
  EXPECT_FATAL(players->GetPlayer("Nobody"), "Internal Error", "Invalid player Nobody");
  // The fixture has already loaded two players; this loads a second declaration, whose starting
  // player is missing from its own list. That has to stop the game at boot and not at the first
  // switch.
  EXPECT_FATAL(Boot("PlayersInit:Create{ startingPlayer = 'Ghost', characters = { Keeper = 'keeper' } }"),
               "Player Loader",
               "Ghost was specified as the default player in boot.bwf, but that name was not found in the list of "
               "player details");
  // Loading replaces the earlier declaration: Keeper and Gull are gone afterwards. ResetAll must
  // then accept an empty list, and the empty `opened` also shows that declaring players opens no
  // data tree by itself.
  Boot("");
  EXPECT_FALSE(players->HasPlayers()) << "a game that declares nobody has no players";
  players->ResetAll();
  EXPECT_TRUE(opened.empty());
}

// Follows one round trip, Keeper to Gull and back, and after each step checks the things that have
// to move together: the open tree, the UI streams, the registered receivers, the active inventory
// and the item in hand.
TEST_F(Players, SwitchingMovesTheUIAndTheInventory) {
  players->ResetAll();
  ASSERT_EQ(players->CurrentName(), "Keeper");
  EXPECT_EQ(opened, std::vector<std::string>{"KEEPER"});
  EXPECT_TRUE(StreamLive("KeeperUI_Stream"));
  EXPECT_EQ(receivers["Engine_Inv"], &Keeper().GetInventory());
  EXPECT_EQ(receivers["Engine_Journal"], &Keeper());
  EXPECT_EQ(autotext.Lookup("task_lamp"), "Light the lamp") << "the player's texts are loaded";
  // With `true` the item goes into the hand, so the switch below starts with a held item that must
  // find its way back to its owner.
  ASSERT_TRUE(Keeper().GetInventory().AddItemToInventory("Lantern", true));
  ASSERT_EQ(held, "LANTERN");
  TakeUI("");

  ASSERT_TRUE(players->SetCurrentPlayer("gull", true, true));
  EXPECT_EQ(players->CurrentName(), "Gull");
  EXPECT_EQ(held, "") << "the keeper's lantern went back to the keeper's backpack";
  EXPECT_EQ(Backpack(Keeper().GetInventory()), std::vector<std::string>{"LANTERN"});
  EXPECT_EQ(TakeUI("reset"), std::vector<std::string>{"reset GULL saving"});
  EXPECT_FALSE(Keeper().GetInventory().IsActive());
  EXPECT_TRUE(Gull().GetInventory().IsActive());
  // The receivers are registered under fixed names for whoever is current, so a switch has to
  // replace them; otherwise clicks would still change the previous player.
  EXPECT_EQ(receivers["Engine_Inv"], &Gull().GetInventory());
  EXPECT_EQ(receivers["Engine_Tasklist"], &Gull());
  EXPECT_FALSE(StreamLive("KeeperUI_Stream"));
  EXPECT_TRUE(StreamLive("KeeperAway_Stream"));
  EXPECT_TRUE(StreamLive("GullUI_Stream"));

  // The panel's buttons now speak for the gull.
  receivers["Engine_Inv"]->TakeAction(
      UI::ActionContext(UI::Action(UI::Event::ButtonClicked, UI::Action::Show, "Engine_Inv", "x"), 0.0, "Map"));
  EXPECT_TRUE(Gull().GetInventory().HasItem("Map"));
  EXPECT_FALSE(Keeper().GetInventory().HasItem("Map"));

  ASSERT_TRUE(players->SetCurrentPlayer("Gull", true, true));
  EXPECT_TRUE(TakeUI("reset").empty()) << "switching to the current player does nothing";

  TakeUI("");
  ASSERT_TRUE(players->SetCurrentPlayer("Keeper", true, true));
  EXPECT_EQ(TakeUI("create"), std::vector<std::string>{"create LANTERN InvButton InvDialog back"})
      << "the UI reset made the keeper's buttons again";
  EXPECT_TRUE(Keeper().GetInventory().IsActive());
  EXPECT_FALSE(Gull().GetInventory().IsActive());
  EXPECT_TRUE(StreamLive("KeeperUI_Stream"));
  EXPECT_FALSE(StreamLive("KeeperAway_Stream")) << "the keeper's inactive UI gives way";
  // Gull has no inactive UI scene, so leaving Gull ends the active one and starts nothing in its
  // place.
  EXPECT_FALSE(StreamLive("GullUI_Stream"));
  EXPECT_EQ(receivers["Engine_Inv"], &Keeper().GetInventory());
}

// Two ways to fail: Gull exists but its data tree cannot be opened, and Nobody is not a player at
// all. Both return false, where GetPlayer would be fatal, and both must leave Keeper fully working
// and not half switched off.
TEST_F(Players, AFailedSwitchLeavesThePreviousPlayerCurrent) {
  players->ResetAll();
  missingTrees = {"GULL"};
  EXPECT_FALSE(players->SetCurrentPlayer("Gull", true, true));
  EXPECT_FALSE(players->SetCurrentPlayer("Nobody", true, true));
  EXPECT_EQ(players->CurrentName(), "Keeper");
  EXPECT_TRUE(Keeper().GetInventory().IsActive()) << "the keeper's inventory works again";
  EXPECT_EQ(receivers["Engine_Inv"], &Keeper().GetInventory());
  EXPECT_TRUE(StreamLive("KeeperUI_Stream"));
  // Taking an item in hand is the practical proof that the inventory is in use again, beyond the
  // flag tested above.
  ASSERT_TRUE(Keeper().GetInventory().AddItemToInventory("Lantern", true));
  EXPECT_EQ(held, "LANTERN");

  // A reset opens the starting player's tree again even though it was opened before. Without that
  // tree there is nobody to play as, so this failure is fatal where a failed switch merely returns
  // false.
  missingTrees = {"KEEPER"};
  EXPECT_FATAL(players->ResetAll(), "KEEPER.DAT", "Engine requires the file to run");
}

// The second reset goes from Keeper to Keeper. Treating that as an ordinary departure would start
// KeeperAway next to, or in place of, KeeperUI.
TEST_F(Players, ANewGameKeepsTheStartingPlayersActiveUI) {
  players->ResetAll();
  players->ResetAll();
  EXPECT_TRUE(StreamLive("KeeperUI_Stream"));
  EXPECT_FALSE(StreamLive("KeeperAway_Stream"));
}

TEST_F(Players, TheJournalListsEachPageOnce) {
  players->ResetAll();
  TakeUI("");
  // In C++ the entry comes first and the page second, the reverse of the script's
  // Player:AddJournalEntry.
  Keeper().AddJournalEntry("ENTRY_ARRIVED", "PAGE_DIARY");
  Keeper().AddJournalEntry("ENTRY_ARRIVED", "PAGE_DIARY");
  Keeper().AddJournalEntry("ENTRY_ARRIVED", "PAGE_LOG");
  // Three calls give two groups of three messages. The second call repeats an entry already on its
  // page and sends nothing; the third puts the same entry on a new page, so both the page and the
  // entry are shown. Titles and texts are sent as looked up in the autotext, not as keys.
  EXPECT_EQ(InventoryFixture::TakeUI(),
            (std::vector<std::string>{
                "11 JournalItems Engine_Journal 1 'Diary'",
                "create ENTRY_ARRIVED JournalEntry PAGE_DIARY front",
                "11 ENTRY_ARRIVED Engine 0 'I arrived.'",
                "11 JournalItems Engine_Journal 1 'Log'",
                "create ENTRY_ARRIVED JournalEntry PAGE_LOG front",
                "11 ENTRY_ARRIVED Engine 0 'I arrived.'",
            }));
  // The cases run in order on one player and build on each other: the page chosen by the second
  // case is the one the last case shows. The value of SetText is a page index counted from zero,
  // so with two pages 1 means PAGE_LOG, while 2 and -1 are out of range and leave the choice
  // alone.
  struct Case {
    UI::Action::Type type;
    double value;
    std::vector<std::string> sent;
  } cases[] = {
      {UI::Action::Show, 0, {}},  // no page chosen yet
      {UI::Action::SetText, 1,
       {"2 PAGE_DIARY Engine 0 ''", "2 PAGE_LOG Engine 0 ''", "13 PAGE_LOG Engine 0 ''", "1 PAGE_LOG Engine 0 ''"}},
      {UI::Action::SetText, 2, {}},  // no such page
      {UI::Action::SetText, -1, {}},
      {UI::Action::Show, 0, {"1 PAGE_LOG Engine 0 ''"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("%d %g", int(c.type), c.value));
    // The answer is true even for an index that is ignored: the journal has dealt with the action,
    // although nothing is sent.
    EXPECT_TRUE(Keeper().TakeAction(From("JournalList", c.type, "Engine_Journal", c.value)));
    EXPECT_EQ(InventoryFixture::TakeUI(), c.sent);
  }
  EXPECT_EQ(Keeper().CurrentPage(), "PAGE_LOG");
}

// Adds to Players a current player, an empty UI record and a Lua state that stands for a scene and
// gives the completion functions.
class PlayerTasks : public Players {
 protected:
  PlayerTasks() {
    players->ResetAll();
    TakeUI("");
  }
  // The completion function `code` on the top of the scene's state.
  lua_State* Function(const std::string& code) {
    // Goes through a global so that any function expression can be compiled and then pushed.
    // AddTask and UpdateTask take the function off the stack and keep it themselves, so the next
    // call may overwrite `completion_` without touching earlier tasks.
    EXPECT_EQ(RunLua(scene.L, "completion_ = " + code), "");
    lua_getglobal(scene.L, "completion_");
    return scene.L;
  }
  // The click on a task's check mark: the sender names the task, and the value is 1 to mark it and
  // 0 to clear it.
  void Mark(const char* task, double value) {
    EXPECT_TRUE(Keeper().TakeAction(From(task, UI::Action::SetValue, "Engine_Tasklist", value)));
  }
  ScopedLuaState scene{Lua::State::CreateAndInit(false, "Scene_SC")};
};

TEST_F(PlayerTasks, MarkingATaskAsksItsFunction) {
  // `lit` is not set yet, so the comparison is with nil and the answer is false.
  Keeper().AddTask("TASK_LAMP", Function("function() return lit == true end"));
  EXPECT_EQ(lua_gettop(scene.L), 0);
  EXPECT_EQ(InventoryFixture::TakeUI(), (std::vector<std::string>{"create TASK_LAMP TasklistEntry TasklistDialog front",
                                                                  "12 TASK_LAMP Engine 0 'Light the lamp'"}));
  Mark("TASK_LAMP", 1);
  EXPECT_EQ(InventoryFixture::TakeUI(), std::vector<std::string>{"13 TASK_LAMP Engine 0 ''"}) << "not yet: unmarked";
  // A refusal is also heard: the list of "no" sounds starts with its first sound.
  EXPECT_EQ(Keeper().NoList()->Current(), "NO");
  EXPECT_TRUE(Keeper().NoList()->IsPlaying());
  EXPECT_FALSE(Keeper().Tasks()[0].done);

  // Changes only a global of the scene. The same function now answers true, which shows that it is
  // asked anew at each mark and that no earlier answer is kept.
  ASSERT_EQ(RunLua(scene.L, "lit = true"), "");
  Mark("TASK_LAMP", 1);
  // The click already shows the mark on the screen, so agreeing needs no message; only a refusal
  // has to correct the UI.
  EXPECT_TRUE(InventoryFixture::TakeUI().empty());
  EXPECT_TRUE(Keeper().Tasks()[0].done);
  EXPECT_TRUE(Keeper().YesList()->IsPlaying());
  Mark("TASK_LAMP", 0);
  EXPECT_EQ(InventoryFixture::TakeUI(), std::vector<std::string>{"13 TASK_LAMP Engine 1 ''"})
      << "the user cannot clear a done task";
  // A sender that is no task of this player is accepted and has no effect.
  Mark("TASK_NONE", 1);
  EXPECT_TRUE(InventoryFixture::TakeUI().empty());

  // A new function that says no takes the mark away.
  Keeper().UpdateTask("TASK_LAMP", Function("function() return false end"));
  EXPECT_FALSE(Keeper().Tasks()[0].done);
  EXPECT_EQ(InventoryFixture::TakeUI(), std::vector<std::string>{"13 TASK_LAMP Engine 0 ''"});
  // Adding it again changes nothing.
  Keeper().AddTask("TASK_LAMP", Function("function() return true end"));
  EXPECT_EQ(Keeper().Tasks().size(), 1u);
  // The task still has the function that says no: AddTask for a known name does not replace it,
  // which is what UpdateTask is for.
  EXPECT_FALSE(Keeper().IsTaskComplete(Keeper().Tasks()[0]));
  // The function passed to the repeated AddTask was taken off the stack as well, though it was not
  // used. Leaving it there would make the scene's stack grow with each repeat.
  EXPECT_EQ(lua_gettop(scene.L), 0);
}

TEST_F(PlayerTasks, AFunctionGoesWithItsScene) {
  Keeper().AddTask("TASK_LAMP", Function("function() return true end"));
  // Gull's task of the same name in the same scene keeps its own function.
  Gull().AddTask("TASK_LAMP", Function("function() return false end"));
  EXPECT_TRUE(Keeper().IsTaskComplete(Keeper().Tasks()[0]));
  EXPECT_FALSE(Gull().IsTaskComplete(Gull().Tasks()[0]));

  // Only the notice that the state is closing; the state itself is still open here. The tasks stay
  // in the list and lose just their link to the function.
  players->OnScriptStateClosed(scene.L);
  EXPECT_EQ(Keeper().Tasks()[0].state, nullptr);
  EXPECT_FALSE(Keeper().IsTaskComplete(Keeper().Tasks()[0])) << "a task without its function is not complete";
  Mark("TASK_LAMP", 1);
  EXPECT_FALSE(Keeper().Tasks()[0].done);

  // The way back after a load or a new visit to the scene: the task is the same, and a new
  // function makes it testable again.
  Keeper().UpdateTask("TASK_LAMP", Function("function() return true end"));
  EXPECT_TRUE(Keeper().IsTaskComplete(Keeper().Tasks()[0]));
}

// The UI shows the current player's journal and tasks only: what a scene
// gives another player waits for that player's turn.
TEST_F(PlayerTasks, AnotherPlayersTasksAndEntriesWaitForItsTurn) {
  Gull().AddTask("TASK_LAMP", Function("function() return true end"));
  Gull().AddJournalEntry("ENTRY_ARRIVED", "PAGE_DIARY");
  // Looks for the names and not for an empty record, so unrelated UI traffic does not matter. The
  // two checks after it make sure that Gull's data was kept and not dropped.
  std::vector<std::string> sent = InventoryFixture::TakeUI();
  EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const std::string& line) {
    return line.find("TASK_LAMP") != std::string::npos || line.find("ENTRY_ARRIVED") != std::string::npos;
  })) << "the keeper's UI shows nothing of the gull's";
  EXPECT_EQ(Gull().Entries().size(), 1u);
  EXPECT_EQ(Gull().Tasks().size(), 1u);

  ASSERT_TRUE(players->SetCurrentPlayer("Gull", true, true));
  sent = InventoryFixture::TakeUI();
  for (const char* shown : {"create TASK_LAMP TasklistEntry TasklistDialog front",
                            "create ENTRY_ARRIVED JournalEntry PAGE_DIARY front"})
    EXPECT_NE(std::find(sent.begin(), sent.end(), shown), sent.end()) << shown;
}

TEST_F(PlayerTasks, ACompletionFunctionThatFailsIsFatal) {
  // Adding the task runs nothing, so the faulty function passes unnoticed until the mark below
  // calls it.
  Keeper().AddTask("TASK_LAMP", Function("function() error('no oil') end"));
  EXPECT_FATAL(Mark("TASK_LAMP", 1), "Lua call", "TASK_LAMP tasklist completion error: ");
}

TEST_F(Players, TheChunksHoldEveryPlayer) {
  players->ResetAll();
  ScopedLuaState scene{Lua::State::CreateAndInit(false, "Scene_SC")};
  ASSERT_EQ(RunLua(scene.L, "f = function() return true end"), "");
  lua_getglobal(scene.L, "f");
  Keeper().AddTask("TASK_LAMP", scene.L);
  // Only TASK_LAMP is marked. TASK_OIL has the same function, which would answer true, and yet it
  // is saved as not done: a task becomes done by being marked, not by its function holding.
  Keeper().TakeAction(From("TASK_LAMP", UI::Action::SetValue, "Engine_Tasklist", 1));
  lua_getglobal(scene.L, "f");
  Keeper().AddTask("TASK_OIL", scene.L);
  Keeper().AddJournalEntry("ENTRY_ARRIVED", "PAGE_DIARY");
  ASSERT_TRUE(Keeper().GetInventory().AddItemToInventory("Map", false));
  ASSERT_TRUE(Keeper().GetInventory().AddItemToInventory("Lantern", true));
  ASSERT_TRUE(Gull().GetInventory().AddItemToInventory("Coins", false));

  players->OnSave("Lamp Room");
  // The current player's name as declared: a length of 6 and then "Keeper", ten bytes in all.
  EXPECT_EQ(Chunk("PlayerChar"), SavedBytes().Str("Keeper").bytes);
  // Tasks come first, then journal entries, then items, each group led by its count. The lantern
  // is still in Keeper's hand at the save and yet is counted among the two items; it stands before
  // the map although it was added later.
  EXPECT_EQ(Chunk("Keeper_PlayerData"), SavedBytes()
                                            .Int(2)
                                            .Str("TASK_LAMP").Byte(1)
                                            .Str("TASK_OIL").Byte(0)
                                            .Int(1)
                                            .Str("ENTRY_ARRIVED").Str("PAGE_DIARY")
                                            .Int(2).Str("")
                                            .Str("LANTERN").Byte(1).Byte(0).Str("")
                                            .Str("MAP").Byte(1).Byte(0).Str("")
                                            .bytes);
  // Gull is saved in full without ever having been current: no tasks, no entries and one item.
  EXPECT_EQ(Chunk("Gull_PlayerData"),
            SavedBytes().Int(0).Int(0).Int(1).Str("").Str("COINS").Byte(1).Byte(0).Str("").bytes);
  std::string problem;
  EXPECT_TRUE(players->CheckChunk(saves.GameStore(), problem)) << problem;

  // Loaded while the gull plays: the keeper is current again, as saved.
  ASSERT_TRUE(players->SetCurrentPlayer("Gull", true, false));
  // Makes Gull differ from the save, so that the coins found after loading can only come from the
  // chunk. Keeper's tasks are left in place, so a load that appended to them would show as four
  // tasks and not two.
  Gull().GetInventory().RemoveAll();
  TakeUI("");
  players->OnLoad();
  EXPECT_EQ(players->CurrentName(), "Keeper");
  ASSERT_EQ(Keeper().Tasks().size(), 2u);
  EXPECT_TRUE(Keeper().Tasks()[0].done);
  EXPECT_EQ(Keeper().Tasks()[0].state, nullptr) << "functions come back with the scenes";
  EXPECT_EQ(Backpack(Keeper().GetInventory()), (std::vector<std::string>{"LANTERN", "MAP"}));
  EXPECT_EQ(Backpack(Gull().GetInventory()), std::vector<std::string>{"COINS"});
  EXPECT_EQ(Keeper().Entries(), (std::vector<Player::JournalEntry>{{"ENTRY_ARRIVED", "PAGE_DIARY"}}));
  // Loading rebuilds the current player's UI too. The record is taken once and searched twice,
  // because a second TakeUI would find it empty.
  const std::vector<std::string> shown = TakeUI("create");
  EXPECT_NE(std::find(shown.begin(), shown.end(), "create TASK_LAMP TasklistEntry TasklistDialog front"),
            shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "create ENTRY_ARRIVED JournalEntry PAGE_DIARY front"),
            shown.end());
}

TEST_F(Players, DamagedChunksAreRefused) {
  players->ResetAll();
  players->OnSave("x");
  // Kept so that the final step can repair this chunk after the last case has damaged it.
  const std::string good = Chunk("Keeper_PlayerData");
  struct Case {
    const char* what;
    const char* key;
    std::string bytes;
    const char* fragment;
  } cases[] = {
      {"unknown player", "PlayerChar", SavedBytes().Str("Nobody").bytes, "Nobody is not a player"},
      {"short name", "PlayerChar", SavedBytes().Int(10).bytes, "Incorrect AR size"},
      {"short player", "Gull_PlayerData", SavedBytes().Int(3).Str("A").bytes, "Incorrect AR size"},
      {"bad item", "Keeper_PlayerData",
       SavedBytes().Int(0).Int(0).Int(1).Str("").Str("GHOST").Byte(1).Byte(0).Str("").bytes, "has no item GHOST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Saving again restores every chunk, so each case meets exactly one damaged chunk and not
    // those of the cases before it.
    players->OnSave("x");
    PutChunk(c.key, c.bytes);
    std::string problem;
    // The check reports a problem and lets the caller carry on. Int(10) promises ten characters
    // and none follow; Int(3).Str("A") ends before the first task's done byte; the GHOST chunk has
    // the right shape but names an item that does not exist.
    EXPECT_FALSE(players->CheckChunk(saves.GameStore(), problem));
    EXPECT_NE(problem.find(c.fragment), std::string::npos) << problem;
  }
  // Only Gull's chunk is damaged now. The same bytes that CheckChunk turns down politely are fatal
  // in OnLoad, which has no way to return a failure.
  PutChunk("Keeper_PlayerData", good);
  PutChunk("Gull_PlayerData", SavedBytes().Int(3).Str("A").bytes);
  EXPECT_FATAL(players->OnLoad(), "MemIterator::operator>>", "Incorrect AR size: Journal/Tasklist");
}

// ---- the script objects ------------------------------------------------------------

class PlayerScript : public Players {
 protected:
  PlayerScript() { players->ResetAll(); }
  std::string Eval(const std::string& expression) { return EvalLua(state.L, expression); }
  std::string Run(const std::string& code) { return RunLua(state.L, code); }

  GAMEFLOW flow;
  // Gives back the asking state itself, so the plain state below counts as a scene's state and no
  // scene stack is needed. `flow` stands before this object, which keeps a reference to it, and
  // `state` after it, so the state closes first.
  Lua::CurPlayer object{*players, flow, [](lua_State* L) { return L; }};
  ScopedLuaState state{Lua::State::CreateAndInit(false, "Scene_SC")};
};

TEST_F(PlayerScript, TheStoryClock) {
  flow.day = 2;
  // 785 = 13 * 60 + 5, read by the script as 13 hours and 5 minutes.
  flow.minuteOfDay = 785;
  EXPECT_EQ(Eval("Player.time.days .. ':' .. Player.time.hours .. ':' .. Player.time.minutes"), "2:13:5");
  ASSERT_EQ(Run("Player.time = { days = 3, hours = 8, minutes = 30 }"), "");
  EXPECT_EQ(flow.day, 3);
  EXPECT_EQ(flow.minuteOfDay, 510);
  // 25 * 60 + 70 = 1570 minutes, which is one day of 1440 and 130 minutes more: day 1 becomes day
  // 2.
  ASSERT_EQ(Run("Player.time = { days = 1, hours = 25, minutes = 70 }"), "");
  EXPECT_EQ(flow.day, 2) << "hours past the day carry over";
  EXPECT_EQ(flow.minuteOfDay, 130);
  // The value is tested before the field's name, so Player.colour = 5 complains about the table
  // and only Player.colour = {} about the name. Numbers that do not fit 32 bits, NaN and the
  // infinities are refused before any conversion to an integer.
  struct Case {
    const char* code;
    const char* fragment;
  } errors[] = {
      {"Player.time = 5", "expected to be a table"},
      {"Player.colour = 5", "expected to be a table"},
      {"Player.colour = {}", "Player does not have field colour"},
      {"Player.time = { hours = 1, minutes = 1 }", "Player.time must have a field 'days'"},
      {"Player.time = { days = 1, minutes = 1 }", "Player.time must have a field 'hours'"},
      {"Player.time = { days = 1, hours = 1 }", "Player.time must have a field 'minutes'"},
      {"Player.time = { days = 1, hours = 0/0, minutes = 0 }",
       "Player.time.hours must be a number from -2147483648 to 2147483647, not"},
      {"Player.time = { days = 1, hours = 1/0, minutes = 0 }", "Player.time.hours must be a number from"},
      {"Player.time = { days = 1, hours = 1e308, minutes = 0 }", "Player.time.hours must be a number from"},
      {"Player.time = { days = -1/0, hours = 0, minutes = 0 }", "Player.time.days must be a number from"},
      {"Player.time = { days = 1, hours = 0, minutes = 2147483648 }",
       "Player.time.minutes must be a number from -2147483648 to 2147483647, not 2147483648"},
  };
  for (const Case& c : errors) {
    const std::string error = Run(c.code);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.code << "\n  gave: " << error;
  }
  EXPECT_EQ(flow.day, 2);
  EXPECT_EQ(flow.minuteOfDay, 130) << "a refused time changes nothing";
}

TEST_F(PlayerScript, TimesAtTheEdgesOfTheirFieldsCarryOverWithoutOverflowing) {
  // The sum needs more than 32 bits on the way, and the result is brought back into range: a day
  // past INT32_MAX stays at INT32_MAX while the minutes keep their true remainder (420 + 127 = 547
  // in the fourth case), and a negative total becomes day 0, minute 0. Fractions are cut towards
  // zero: -60.5 counts as -60, so 420 becomes 360.
  struct Case {
    const char* time;
    int32_t day, minuteOfDay;
  } cases[] = {
      // 2147483647 hours and a day: 128849020260 minutes, day 89478486 at 7:00.
      {"{ days = 1, hours = 2147483647, minutes = 0 }", 89478486, 420},
      {"{ days = 0, hours = 0, minutes = 2147483647 }", 1491308, 127},
      {"{ days = 2147483647, hours = 23, minutes = 59 }", INT32_MAX, 1439},
      {"{ days = 2147483647, hours = 2147483647, minutes = 2147483647 }", INT32_MAX, 547},
      {"{ days = 0, hours = -2147483648, minutes = -2147483648 }", 0, 0},
      {"{ days = 3, hours = 2147483647.9, minutes = -60.5 }", 89478488, 360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    // A start that no case expects, so a time that was not written at all cannot pass for a
    // correct result.
    flow.day = 5;
    flow.minuteOfDay = 5;
    ASSERT_EQ(Run(std::string("Player.time = ") + c.time), "");
    EXPECT_EQ(flow.day, c.day);
    EXPECT_EQ(flow.minuteOfDay, c.minuteOfDay);
  }
}

TEST_F(PlayerScript, InventoriesTasksAndTheJournal) {
  EXPECT_EQ(Eval("Player.name"), "Keeper");
  ASSERT_EQ(Run("Player:AddInventoryItem(Inventory.map, false)"
                "Player:AddInventoryItem(Inventory.coins, false, 'gull')"
                "Player:AddInventoryItem(Inventory.lantern, false, '')"
                "Player:AddInventoryItem(Inventory.letter, true)"),
            "");
  EXPECT_EQ(Eval("Player.curViewableStream"), "INVSTR_Letter");
  // The map and the lantern. The letter was added with `true` and is being viewed, so it is not
  // counted here, although HasInventoryItem still finds it.
  EXPECT_EQ(Eval("Player:GetInventorySize()"), "2");
  // Positions count from 1, with the lantern before the map; 0 means that the item is not there,
  // as for the coins, which are Gull's.
  EXPECT_EQ(Eval("Player:GetInventoryIndex(Inventory.map)"), "2");
  EXPECT_EQ(Eval("Player:GetInventoryIndex(Inventory.coins)"), "0");
  EXPECT_EQ(Eval("Player:HasInventoryItem(Inventory.coins, 'Gull')"), "true");
  EXPECT_EQ(Eval("Player:HasInventoryItem(Inventory.letter)"), "true");
  ASSERT_EQ(Run("Player:RemoveInventoryItem(Inventory.map) Player:ClearInventory('Gull')"), "");
  EXPECT_EQ(Eval("Player:GetInventorySize('gull')"), "0");
  EXPECT_EQ(Backpack(Keeper().GetInventory()), std::vector<std::string>{"LANTERN"});

  ASSERT_EQ(Run("Player:AddTask('TASK_LAMP', function() return true end)"
                "Player:AddTask('TASK_FLY', function() return false end, 'Gull')"
                "Player:LoadTaskCompletion('TASK_LAMP', function() return false end)"
                "Player:AddJournalEntry('PAGE_DIARY', 'ENTRY_ARRIVED')"),
            "");
  // The function given by LoadTaskCompletion, which says no, has replaced the one from AddTask,
  // which said yes.
  EXPECT_FALSE(Keeper().IsTaskComplete(Keeper().Tasks().at(0)));
  EXPECT_EQ(Gull().Tasks().at(0).name, "TASK_FLY");
  EXPECT_EQ(Keeper().Entries(), (std::vector<Player::JournalEntry>{{"ENTRY_ARRIVED", "PAGE_DIARY"}}));

  ASSERT_EQ(Run("Player:Switch('Gull')"), "");
  EXPECT_EQ(Eval("Player.name"), "Gull");
  // Arguments are not converted: an item must be an Inventory object and not its name, and 1 does
  // not pass for a boolean.
  struct Case {
    const char* code;
    const char* fragment;
  } errors[] = {
      {"Player:AddTask('T', 5)", "Completion argument must be a function"},
      {"Player:LoadTaskCompletion('T', 'f')", "Completion argument must be a function"},
      {"Player:AddInventoryItem('map', false)", "QV.InventoryItem expected"},
      {"Player:AddInventoryItem(Inventory.map, 1)", "boolean expected"},
      {"local x = Player.shoes", "does not have field 'shoes'"},
  };
  for (const Case& c : errors) {
    const std::string error = Run(c.code);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.code << "\n  gave: " << error;
  }
  // Fatal in the game; here the trap's exception surfaces as the call's error.
  EXPECT_NE(Run("Player:GetInventorySize('Nobody')").find("Invalid player Nobody"), std::string::npos);
}

// Sounds may be one name or a list of names, and both end up as a list; leaving them out gives
// empty lists. An empty `error` marks a case that must succeed, and only there are the lists
// compared.
TEST_F(Players, PlayerInitReadsItsFields) {
  struct Case {
    const char* code;
    const char* error;
    std::vector<std::string> yes, no;
  } cases[] = {
      {"PlayerInit:Create{ switchToScene = 'A', switchAwayScene = 'B', autotextFile = 'C', taskYesSounds = 'Y', "
       "taskNoSounds = { 'N1', 'N2' } }",
       "", {"Y"}, {"N1", "N2"}},
      {"PlayerInit:Create{ switchToScene = 'A', switchAwayScene = 'B', autotextFile = 'C' }", "", {}, {}},
      {"PlayerInit:Create{ switchAwayScene = 'B', autotextFile = 'C' }", "Field 'switchToScene' must be specified"},
      {"PlayerInit:Create{ switchToScene = 'A', autotextFile = 'C' }", "Field 'switchToScene' must be specified"},
      {"PlayerInit:Create{ switchToScene = 'A', switchAwayScene = 'B' }", "Field 'switchToScene' must be specified"},
      {"PlayerInit:Create{ switchToScene = 'A', switchAwayScene = 'B', autotextFile = 'C', taskYesSounds = 5 }",
       "taskYesSounds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Lua::PlayerInit init("P_BOOT_SC");
    ScopedLuaState state(Lua::State::CreateAndInit(false, "P_BOOT_SC"));
    const std::string error = RunLua(state.L, c.code);
    if (!*c.error) {
      ASSERT_EQ(error, "");
      EXPECT_EQ(init.TaskYesSounds(), c.yes);
      EXPECT_EQ(init.TaskNoSounds(), c.no);
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
  Lua::PlayersInit init("Boot_SC");
  ScopedLuaState state(Lua::State::CreateAndInit(false, "Boot_SC"));
  EXPECT_NE(RunLua(state.L, "PlayersInit:Create{ characters = {} }").find("Field 'startingPlayer' must be specified"),
            std::string::npos);
}

// Tasks given by real scenes: the function lives in the scene's state (also
// when a coroutine of the scene gives it) and goes when the scene ends.
class SceneTasks : public SceneFixture {
 protected:
  // Uses a real scene stack with its host's notice wired to the manager, so functions are dropped
  // because a scene really ends and not because a test calls OnScriptStateClosed.
  SceneTasks() {
    StackHost host;
    host.scriptStateClosed = [this](lua_State* L) { players.OnScriptStateClosed(L); };
    stack = std::make_unique<Stack>(std::make_unique<Scene::ScriptedContextFactory>(MakeHost()), &loadSave, host);
    Lua::PlayersInit init("Boot_SC");
    ScopedLuaState state(Lua::State::CreateAndInit(false, "Boot_SC"));
    EXPECT_EQ(RunLua(state.L, "PlayersInit:Create{ startingPlayer = 'Keeper', characters = { Keeper = 'k' } }"), "");
    players.LoadPlayers(init);
  }
  // Ends the scenes while `players` still exists. The stack belongs to the base class and would
  // otherwise outlive this class's members, and closing its scenes would call into a destroyed
  // manager.
  ~SceneTasks() override { stack.reset(); }
  // The reference points into the player's task list, so fetch it again after anything that may
  // add a task. An index out of range throws.
  const Player::Task& Task(size_t index) { return players.GetPlayer("Keeper").Tasks().at(index); }
  bool Complete(size_t index) { return players.GetPlayer("Keeper").IsTaskComplete(Task(index)); }

  // Without a save store and with an empty host: these tests look at tasks only. Nobody is made
  // current either, which is why the scripts name 'Keeper' in each call.
  PlayerManager players{nullptr, PlayerHost{}};
  GAMEFLOW flow;
  // With no function for the scene state, the stack's scene contexts decide which state a script
  // belongs to.
  Lua::CurPlayer object{players, flow};
};

TEST_F(SceneTasks, AFunctionLivesAsLongAsItsScene) {
  // A coroutine runs on a lua_State of its own. If the task kept that pointer it would dangle once
  // the coroutine is collected, so the task must hold the state of the scene. `oil` is set last,
  // so the second function holds only when it is asked later.
  WriteScene("s1",
             "AR:Summary{ env = 'harbour' } "
             "Player:AddTask('TASK_LAMP', function() return true end, 'Keeper') "
             "local co = coroutine.create(function() "
             "  Player:AddTask('TASK_OIL', function() return oil == 1 end, 'Keeper') end) "
             "coroutine.resume(co) "
             "oil = 1");
  Begin("Side", "s1");
  ASSERT_EQ(players.GetPlayer("Keeper").Tasks().size(), 2u);
  EXPECT_EQ(Task(0).state, State("Side"));
  EXPECT_EQ(Task(1).state, State("Side")) << "a coroutine's function lives in its scene's state";
  lua_gc(State("Side"), LUA_GCCOLLECT, 0);  // the coroutine is gone
  EXPECT_TRUE(Complete(0));
  EXPECT_TRUE(Complete(1));

  stack->EndStream("Side");
  Frame();
  EXPECT_EQ(Task(0).state, nullptr);
  EXPECT_EQ(Task(1).state, nullptr);
  EXPECT_FALSE(Complete(0)) << "the function went with its scene";
}

// A completion function may add tasks, which moves the task list under the
// task being tested: its mark lands on the task all the same.
TEST_F(SceneTasks, ACompletionFunctionThatAddsTasksLeavesTheListWhole) {
  // Each call of a function made by AddMore adds 16 tasks. `more` grows with them and so gives new
  // names, TASK_MORE1 to 16 and then 17 to 32; repeated names would be ignored and the list would
  // not move.
  WriteScene("s1",
             "AR:Summary{ env = 'harbour' } "
             "function AddMore(answer) "
             "  return function() "
             "    for i = 1, 16 do Player:AddTask('TASK_MORE' .. (#more + 1), function() return false end, 'Keeper') "
             "      more[#more + 1] = i end "
             "    return answer end end "
             "more = {} "
             "Player:AddTask('TASK_LAMP', AddMore(true), 'Keeper')");
  Begin("Side", "s1");
  Player& keeper = players.GetPlayer("Keeper");
  const auto mark = [](const char* task) {
    return UI::ActionContext(UI::Action(UI::Event::ButtonClicked, UI::Action::SetValue, Player::kTasklistReceiver, task),
                             1.0);
  };
  EXPECT_TRUE(keeper.TakeAction(mark("TASK_LAMP")));
  // The first task and the 16 that its function added while being asked.
  ASSERT_EQ(keeper.Tasks().size(), 17u);
  EXPECT_TRUE(Task(0).done) << "marked complete";

  // A new function that no longer holds takes the mark away (as
  // Player:LoadTaskCompletion gives it).
  lua_State* L = State("Side");
  // Calls AddMore(false) and leaves the new function on top of the stack, where UpdateTask expects
  // it.
  lua_getglobal(L, "AddMore");
  lua_pushboolean(L, 0);
  lua_call(L, 1, 1);
  keeper.UpdateTask("TASK_LAMP", L);
  // UpdateTask asks the new function because the task was done, which adds 16 more: 17 + 16 = 33.
  ASSERT_EQ(keeper.Tasks().size(), 33u);
  EXPECT_FALSE(Task(0).done);
}

TEST_F(SceneTasks, AFunctionNeedsAScene) {
  // This state is made outside the stack, so no scene context owns it. The call must fail before
  // it adds anything, as the empty list below confirms.
  ScopedLuaState state(Lua::State::CreateAndInit(false, "Other_SC"));
  EXPECT_NE(RunLua(state.L, "Player:AddTask('TASK_LAMP', function() return true end, 'Keeper')")
                .find("Player:AddTask must be called from a scene's script"),
            std::string::npos);
  EXPECT_TRUE(players.GetPlayer("Keeper").Tasks().empty());
}

}  // namespace
