#pragma once
// The cheat dialog: the developers' and testers' in-game editor. While it is
// open the game stands still (the game-flow state CHEAT_DIALOG) and the
// dialog shows and edits the streams and their scenes, the current player's
// inventory, the flags, the variables, the story clock and the difficulty,
// with a text tab for every scene manager. The dialog's panels are the
// game's own UI scripts; the controller reaches them only through named
// actions sent through the engine UI manager.
//
// Edits are collected and take effect together when the dialog applies
// them: while it is open, "Engine_Inv", "Engine_Flags" and "Engine_Index"
// are served by the dialog's own receivers, which edit copies of the lists
// and queue the actions that the real receivers get on applying.
//
// Receivers: "Engine_Cheat" (the controller), "Engine_Scene" and
// "Engine_Stream" (streams), "Engine_FlagSearch" (the flag list's filter),
// "Engine_Time" and "Engine_PlayerDiff" (story clock and difficulty).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qvui/actions/action_context.h"
#include "qvui/actions/can_take_action.h"
#include "state/inventory.h"

class CLoadSave;
class CVarTable;
class EngineFlags;
class Stack;
class UIManager;
struct GAMEFLOW;

// What the dialog asks of the rest of the engine. Empty members do nothing
// (an empty hasItem: nothing is held).
struct CheatDialogHost {
  // Whether the current player's inventory holds the item (upper-cased name).
  std::function<bool(const std::string& item)> hasItem;
  // The current player's inventory panel rebuilt.
  std::function<void()> refreshInventory;
  // The frozen frame: mouse input into the handler tree, then the drawing.
  std::function<void()> updateCursor;
  std::function<void()> render;
};

// A stream's scene as typed in the dialog, as a scene script name: a leading
// digit gets "s" in front ("12" is "s12"); "s" or "S" and digits stay; any
// other name ends in "_SC" ("Lab" is "Lab_SC", "Lab_sc" stays).
std::string NormaliseCheatSceneName(const std::string& typed);

class CheatDialogController final : public UI::CanTakeAction {
 public:
  static constexpr const char* kReceiverName = "Engine_Cheat";
  static constexpr const char* kCheatSaveName = "_BWCheatSave";
  // Row markers of the inventory and flag lists: held or true, else not.
  static constexpr const char* kMarkSet = "X ";
  static constexpr const char* kMarkClear = "   ";

  // Registers the controller and its permanent receivers with `ui`.
  CheatDialogController(UIManager& ui, Stack& stack, EngineFlags& flags, CVarTable& vars, GAMEFLOW& flow,
                        CLoadSave& loadSave, CheatDialogHost host = {});
  // Leaves the registry as it was before the controller came.
  ~CheatDialogController() override;
  CheatDialogController(const CheatDialogController&) = delete;
  CheatDialogController& operator=(const CheatDialogController&) = delete;

  // show: Open; hide: Close; expand: Close, then the cheat save is loaded;
  // collapse: apply, Close, then the cheat save is written; setValue: apply
  // (the dialog stays open).
  bool TakeAction(const UI::ActionContext& context) override;

  bool IsOpen() const { return open_; }
  // Fills the dialog from the game, puts the dialog's receivers in place and
  // freezes the game. Nothing when open already.
  void Open();
  // Empties the dialog, puts the real receivers back and returns to the state
  // the game was in. Nothing when not open.
  void Close();
  // Replays the queued actions to the real receivers, changes the edited
  // streams' scenes, sets the clock and the difficulty, then (while open)
  // puts the dialog's receivers back in place for further edits.
  void ApplyEdits();
  // The frozen frame: cursor and drawing only; no scene runs.
  void UpdateFrozen();
  // Asks the save/load manager ("Engine_Loader") to load the cheat save; a
  // warning and nothing more when there is none.
  void OpenLoader();
  // Writes the cheat save now; when scene changes were just applied, at the
  // end of the next running frame instead, once the scenes have switched.
  void SaveCheatGame();
  // End of every running frame: the cheat save that waited for the scenes.
  void SaveCheatGameIfDue();
  bool CheatSaveDue() const { return cheatSaveDue_; }
  // The real receivers back in the registry (at exit, before they go).
  void PutBackReceivers();

  // Queued actions, in arrival order.
  const std::vector<UI::ActionContext>& Queued() const { return queued_; }
  // Stream -> scene as typed.
  const std::map<std::string, std::string>& EditedStreams() const { return editedStreams_; }

 private:
  // "Engine_Scene" and "Engine_Stream".
  class StreamHandler final : public UI::CanTakeAction {
   public:
    explicit StreamHandler(CheatDialogController& owner) : owner_(owner) {}
    bool TakeAction(const UI::ActionContext& context) override;
    void Clear();

   private:
    void Select(const std::string& name);
    void BeginNewStream();
    CheatDialogController& owner_;
    std::string selectedStream_;
    std::string newStreamName_;
    std::string selectedScene_;
  };

  // "Engine_Inv" while open.
  class InvHandler final : public UI::CanTakeAction {
   public:
    explicit InvHandler(CheatDialogController& owner) : owner_(owner) {}
    bool TakeAction(const UI::ActionContext& context) override;
    void Fill();
    void Clear();

   private:
    std::string Row(const std::string& key) const;
    CheatDialogController& owner_;
    std::string selectedItem_;  // upper-cased
    int32_t selectedRow_ = -1;
    std::map<std::string, bool> held_;
  };

  // "Engine_FlagSearch" always, "Engine_Flags" while open.
  class FlagSearch final : public UI::CanTakeAction {
   public:
    explicit FlagSearch(CheatDialogController& owner) : owner_(owner) {}
    bool TakeAction(const UI::ActionContext& context) override;
    void Fill();
    void Clear();

   private:
    void Refill();
    std::string Row(const std::string& name) const;
    CheatDialogController& owner_;
    std::string selectedFlag_;
    int32_t selectedRow_ = -1;
    std::map<std::string, bool> flags_;
    std::vector<std::string> rows_;  // the flags listed, in list order
    bool showTrue_ = true;
    bool showFalse_ = true;
    std::string search_;
  };

  // "Engine_Index" while open.
  class VarHandler final : public UI::CanTakeAction {
   public:
    explicit VarHandler(CheatDialogController& owner) : owner_(owner) {}
    bool TakeAction(const UI::ActionContext& context) override;
    void Fill();
    void Clear();

   private:
    std::string Row(const std::string& name) const;
    CheatDialogController& owner_;
    std::string selectedVar_;
    int32_t selectedRow_ = -1;
    std::map<std::string, double> values_;
  };

  // "Engine_Time" and "Engine_PlayerDiff".
  class TimeHandler final : public UI::CanTakeAction {
   public:
    explicit TimeHandler(CheatDialogController& owner) : owner_(owner) {}
    bool TakeAction(const UI::ActionContext& context) override;
    void Fill();
    void Apply();
    void ClearEdits() { timeEdited_ = difficultyEdited_ = false; }

   private:
    CheatDialogController& owner_;
    int32_t day_ = 0, hour_ = 0, minute_ = 0;
    bool senior_ = false;
    bool timeEdited_ = false, difficultyEdited_ = false;
  };

  // Engine commands to the dialog's objects.
  void Send(UI::Action::Type type, const char* victim, double value);
  void Send(UI::Action::Type type, const char* victim, double value, const std::string& text);
  void Send(UI::Event::Type cause, UI::Action::Type type, const char* victim, const char* sender, double value,
            const std::string& text);
  void Queue(UI::ActionContext action) { queued_.push_back(std::move(action)); }
  void InstallReceivers();
  void ApplySceneEdits();
  bool Replaying() const { return replaying_; }

  UIManager& ui_;
  Stack& stack_;
  EngineFlags& flags_;
  CVarTable& vars_;
  GAMEFLOW& flow_;
  CLoadSave& loadSave_;
  CheatDialogHost host_;

  bool open_ = false;
  std::vector<std::pair<std::string, UI::CanTakeAction*>> savedReceivers_;
  std::vector<std::string> managerTabs_;
  std::vector<UI::ActionContext> queued_;
  std::map<std::string, std::string> editedStreams_;
  int32_t stateBeforeOpen_ = 0;
  // While the queue is replayed: the stream receiver queues nothing again.
  bool replaying_ = false;
  // Scene changes were applied and wait for the next stack update.
  bool scenesChanging_ = false;
  bool cheatSaveDue_ = false;

  StreamHandler streams_{*this};
  InvHandler inventory_{*this};
  FlagSearch flagSearch_{*this};
  VarHandler variables_{*this};
  TimeHandler time_{*this};
};
