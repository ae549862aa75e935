/*
 * Lets a player edit streams, inventory, flags, variables, the story clock and the difficulty
 * through a dialog that works on copies of the game's state. Open fills the copies and the
 * controls, and swaps the real inventory, flag and variable receivers for handlers that change the
 * copy and queue the action. ApplyEdits puts the real receivers back, replays the queue into them,
 * then writes the scene, time and difficulty edits. Close drops whatever was not applied, so
 * applying has to come first. Beginning a new stream is the exception: it acts at once and is not
 * queued.
 */
#include "ui/cheat_dialog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

#include "base/errors.h"
#include "base/game_flow_record.h"
#include "base/names.h"
#include "save/load_save.h"
#include "scene/stack.h"
#include "state/engine_flags.h"
#include "state/var_table.h"
#include "ui/ui_manager.h"

using UI::Action;
using UI::ActionContext;
namespace Event = UI::Event;

namespace {

constexpr const char* kModule = "Cheat dialog";
constexpr const char* kLoaderReceiver = "Engine_Loader";

// The dialog's objects, as the game's UI scripts name them.
constexpr const char* kDialog = "CheatDialog";
constexpr const char* kManagerTab = "CheatManagerTab";
constexpr const char* kManagerKind = "Manager";
constexpr const char* kStreamList = "StreamList";
constexpr const char* kStreamDetailHeaders = "StreamDetailHeaders";
constexpr const char* kStreamDetails = "StreamDetails";
constexpr const char* kSceneName = "SceneName";
constexpr const char* kInvList = "CheatInvList";
constexpr const char* kInvDetailHeaders = "CheatInvDetailHeaders";
constexpr const char* kInvDetails = "CheatInvDetails";
constexpr const char* kInvCheckbox = "CheatInvCheckbox";
constexpr const char* kFlagList = "CheatFlagList";
constexpr const char* kFlagSearchBox = "CheatFlagSearch";
constexpr const char* kFlagTrueCheckbox = "CheatFlagTrueCheckbox";
constexpr const char* kFlagFalseCheckbox = "CheatFlagFalseCheckbox";
constexpr const char* kVarList = "CheatVarList";
constexpr const char* kVarValueBox = "CheatVarValEditBox";
constexpr const char* kDayBox = "CheatPlayerDayEditBox";
constexpr const char* kHourBox = "CheatPlayerHourEditBox";
constexpr const char* kMinuteBox = "CheatPlayerMinuteEditBox";
constexpr const char* kDifficultyCheck = "CheatPlayerDiffCheck";

// Receiver names.
constexpr const char* kSceneReceiver = "Engine_Scene";
constexpr const char* kStreamReceiver = "Engine_Stream";
constexpr const char* kInvReceiver = "Engine_Inv";
constexpr const char* kFlagSearchReceiver = "Engine_FlagSearch";
constexpr const char* kTimeReceiver = "Engine_Time";
constexpr const char* kDifficultyReceiver = "Engine_PlayerDiff";

// The two difficulties the check box can write. Another value in the game shows as an unchecked
// box and stays as it is unless the box is edited.
constexpr int16_t kSenior = 2;
constexpr int16_t kJunior = 0;

// Compares the characters: two equal names need not be the same pointer.
bool Is(const char* a, const char* b) { return std::string_view(a) == b; }

// The name in a row of the inventory or flag list: the text after its marker.
std::string RowName(const std::string& row) {
  const std::string_view text(row);
  // The lengths cut off here belong to the two markers; a marker that changes its length needs its
  // number changed too.
  if (text.starts_with(CheatDialogController::kMarkSet)) return row.substr(2);
  if (text.starts_with(CheatDialogController::kMarkClear)) return row.substr(3);
  return row;
}

// Builds what RowName takes apart, so a row's text can be sent back by the list and still lead to
// its item or flag.
std::string Marked(bool set, const std::string& name) {
  return (set ? CheatDialogController::kMarkSet : CheatDialogController::kMarkClear) + name;
}

// The result is a view into the caller's text and must not outlive it. The casts matter because
// std::isspace is undefined for negative char values.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// A whole number typed in an edit box, 0 or more; nothing for anything else.
std::optional<int32_t> ReadCount(const std::string& text) {
  const std::string_view digits = Trimmed(text);
  int32_t value = 0;
  // from_chars stops at the first character that is no digit, so the end has to be checked as
  // well: " 7 " gives 7, while "12a", "-1", "+5", a blank text and a number past the int32_t range
  // give nothing.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value < 0) return {};
  return value;
}

// A finite decimal number typed in an edit box; nothing for anything else.
std::optional<double> ReadDecimal(const std::string& text) {
  // strtod needs a terminated string, which a trimmed view does not promise, hence the copy. Text
  // left over after the number is refused, and so are "nan" and overflows such as "1e400", which
  // strtod turns into infinity.
  const std::string copy(Trimmed(text));
  if (copy.empty()) return {};
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return {};
  return value;
}

}  // namespace

// Completes a typed name by its shape: "12" becomes "s12", "S12" stays, "intro" becomes "intro_SC"
// and "intro_sc" stays. A lone "s" has no digits after it and so becomes "s_SC". Blanks are not
// trimmed here; the caller does that.
std::string NormaliseCheatSceneName(const std::string& typed) {
  if (typed.empty()) return typed;
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (isDigit(typed.front())) return "s" + typed;
  // all_of is true for an empty range, so without the size check a lone "s" would pass as a
  // numbered scene.
  if ((typed.front() == 's' || typed.front() == 'S') && typed.size() > 1 &&
      std::all_of(typed.begin() + 1, typed.end(), isDigit))
    return typed;
  if (typed.size() >= 3 && MakeUpperCopy(std::string_view(typed).substr(typed.size() - 3)) == "_SC") return typed;
  return typed + "_SC";
}

// ---- The controller ----------------------------------------------------------

CheatDialogController::CheatDialogController(UIManager& ui, Stack& stack, EngineFlags& flags, CVarTable& vars,
                                             GAMEFLOW& flow, CLoadSave& loadSave, CheatDialogHost host)
    : ui_(ui), stack_(stack), flags_(flags), vars_(vars), flow_(flow), loadSave_(loadSave), host_(std::move(host)) {
  // These names stay registered for the controller's whole life, open or not. Two of the handlers
  // serve two names each: streams_ tells them apart by the action's victim, time_ by the action's
  // type.
  ui_.RegisterHandler(kReceiverName, this);
  ui_.RegisterHandler(kSceneReceiver, &streams_);
  ui_.RegisterHandler(kStreamReceiver, &streams_);
  ui_.RegisterHandler(kFlagSearchReceiver, &flagSearch_);
  ui_.RegisterHandler(kTimeReceiver, &time_);
  ui_.RegisterHandler(kDifficultyReceiver, &time_);
}

// The UI manager holds plain pointers to this object and its handlers, so each one has to be
// withdrawn before they are destroyed. PutBackReceivers covers a dialog destroyed while open and
// does nothing when no receivers are saved.
CheatDialogController::~CheatDialogController() {
  PutBackReceivers();
  ui_.UnregisterHandler(kReceiverName, this);
  ui_.UnregisterHandler(kSceneReceiver, &streams_);
  ui_.UnregisterHandler(kStreamReceiver, &streams_);
  ui_.UnregisterHandler(kFlagSearchReceiver, &flagSearch_);
  ui_.UnregisterHandler(kTimeReceiver, &time_);
  ui_.UnregisterHandler(kDifficultyReceiver, &time_);
}

bool CheatDialogController::TakeAction(const ActionContext& context) {
  switch (context.GetType()) {
    case Action::Show: Open(); return true;
    case Action::Hide: Close(); return true;
    // Loading closes the dialog first, and edits not yet applied are lost with it.
    case Action::Expand:
      Close();
      OpenLoader();
      return true;
    case Action::Collapse:
      // The order matters: Close empties the queue that ApplyEdits replays, and the save comes
      // last so that it holds the edits and the game state from before the dialog.
      ApplyEdits();
      Close();
      SaveCheatGame();
      return true;
    case Action::SetValue: ApplyEdits(); return true;
    default: return false;
  }
}

void CheatDialogController::Send(Action::Type type, const char* victim, double value) {
  ui_.TakeAction(type, victim, value);
}

void CheatDialogController::Send(Action::Type type, const char* victim, double value, const std::string& text) {
  ui_.TakeAction(type, victim, value, text.c_str());
}

// The form for actions that need a cause and a sender of their own; the shorter ones leave both to
// the UI manager.
void CheatDialogController::Send(Event::Type cause, Action::Type type, const char* victim, const char* sender,
                                 double value, const std::string& text) {
  ui_.TakeAction(ActionContext(Action(cause, type, victim, sender), value, text));
}

// Puts the copies in front of the real receivers and keeps what SetHandler returns. Each call
// needs a PutBackReceivers before the next one: a second call in a row would save the copies as if
// they were the real receivers, and putting back would end with the copies installed.
void CheatDialogController::InstallReceivers() {
  const std::pair<const char*, UI::CanTakeAction*> replacements[] = {
      {kInvReceiver, &inventory_}, {EngineFlags::kReceiverName, &flagSearch_}, {CVarTable::kReceiverName, &variables_}};
  for (const auto& [name, receiver] : replacements) savedReceivers_.emplace_back(name, ui_.SetHandler(name, receiver));
}

void CheatDialogController::PutBackReceivers() {
  for (const auto& [name, previous] : savedReceivers_) ui_.SetHandler(name, previous);
  // Emptied so that a second call, as from Close after ApplyEdits or from the destructor, cannot
  // put back a stale receiver.
  savedReceivers_.clear();
}

void CheatDialogController::Open() {
  // A second Show must not run the rest: it would save the copies as the real receivers and take
  // CHEAT_DIALOG for the state to return to.
  if (open_) return;
  open_ = true;
  for (const auto& [name, text] : stack_.GetManagerTexts()) {
    // Close destroys the tabs by these names, so it does not depend on the stack giving the same
    // texts then.
    managerTabs_.push_back(name);
    ui_.CreateObject(name.c_str(), kManagerKind, kManagerTab, "", false);
    Send(Event::EngineCommand, Action::SetText, name.c_str(), "", 0.0, text);
  }
  // Before the lists are filled, so that what the controls send while they fill reaches the copies
  // and not the game.
  InstallReceivers();
  Send(Action::Show, kDialog, 1.0);

  // Streams: the live ones, in the stack's order, the main stream selected.
  std::set<std::string> listed;
  // Rows are counted by the names really added: with "Intro" and then the main stream listed, the
  // set holds two names and the main stream is row 1. Without a main stream row 0 is selected.
  int32_t mainRow = 0;
  for (const std::string& name : stack_.GetStreamNames(false)) {
    if (!stack_.FindStream(name) || !listed.insert(name).second) continue;
    if (name == Stack::kMainStream) mainRow = static_cast<int32_t>(listed.size()) - 1;
    Send(Action::AddText, kStreamList, 0.0, name);
  }
  Send(Action::SetValue, kStreamList, mainRow);

  inventory_.Fill();
  flagSearch_.Fill();
  variables_.Fill();
  time_.Fill();

  // MinGameState is kept so that Close can return to it, whatever state the dialog was opened
  // from.
  stateBeforeOpen_ = flow_.MinGameState;
  flow_.MinGameState = GAMEFLOW::CHEAT_DIALOG;
}

void CheatDialogController::Close() {
  if (!open_) return;
  for (const std::string& tab : managerTabs_) ui_.DestroyObject(tab.c_str());
  managerTabs_.clear();
  PutBackReceivers();
  // Edits still waiting here never reach the game.
  queued_.clear();
  editedStreams_.clear();

  Send(Action::Collapse, kStreamList, 0.0);
  streams_.Clear();
  Send(Action::Collapse, kInvList, -1.0);
  inventory_.Clear();
  Send(Action::Collapse, kFlagList, -1.0);
  flagSearch_.Clear();
  Send(Action::SetText, kFlagSearchBox, 0.0, "");
  Send(Action::Collapse, kVarList, -1.0);
  variables_.Clear();
  time_.ClearEdits();
  Send(Action::Hide, kDialog, 0.0);

  open_ = false;
  flow_.MinGameState = stateBeforeOpen_;
  flow_.lastState = GAMEFLOW::CHEAT_DIALOG;
}

// Carries the edits to the game and leaves the dialog open. Does nothing when it is closed.
void CheatDialogController::ApplyEdits() {
  if (!open_) return;
  // The replay goes through the UI manager by receiver name; with the copies still installed it
  // would only edit them again and refill the queue.
  PutBackReceivers();
  // Taken out first: what the replay sends cannot grow the list it walks.
  std::vector<ActionContext> queued = std::move(queued_);
  // A moved-from vector has no promised content, so it is emptied explicitly.
  queued_.clear();
  // While this is set the stream handler refuses actions it would otherwise queue, so a replayed
  // one is not put off again.
  replaying_ = true;
  for (const ActionContext& action : queued) ui_.TakeAction(action);
  replaying_ = false;
  // Scenes and time are not in the queue; they are kept as final values and written after the
  // replay.
  ApplySceneEdits();
  time_.Apply();
  editedStreams_.clear();
  if (host_.refreshInventory) host_.refreshInventory();
  // Further edits go to the copies again, to be applied in their turn.
  InstallReceivers();
}

void CheatDialogController::ApplySceneEdits() {
  // One entry for each edited stream, holding the text typed last. A bad entry is reported and
  // skipped, and the others still go through.
  for (const auto& [stream, typed] : editedStreams_) {
    const std::string scene = NormaliseCheatSceneName(std::string(Trimmed(typed)));
    if (scene.empty() || !IsPlainPathName(scene)) {
      ReportWarning(kModule, Format("\"%s\" is not a scene name; stream %s keeps its scene", typed.c_str(),
                                    stream.c_str()));
      continue;
    }
    // The stream may have ended since its scene was typed.
    if (!stack_.FindStream(stream)) {
      ReportWarning(kModule, Format("Stream %s is not running; scene %s not started", stream.c_str(), scene.c_str()));
      continue;
    }
    stack_.ChangeScene(stream, std::make_unique<SceneRequest>(scene, 0));
    // The scene change is only requested here, so a cheat save has to wait until
    // SaveCheatGameIfDue is called.
    scenesChanging_ = true;
  }
}

// Touches only the cursor and the picture; neither the stack nor the story clock moves here. Both
// host calls are optional.
void CheatDialogController::UpdateFrozen() {
  if (host_.updateCursor) host_.updateCursor();
  if (host_.render) host_.render();
}

void CheatDialogController::OpenLoader() {
  if (!loadSave_.SaveExists(kCheatSaveName)) {
    ReportWarning(kModule, Format("There is no cheat save (%s) to load", kCheatSaveName));
    return;
  }
  // The name has to be sent before the action that makes the loader use it.
  Send(Action::SetText, kLoaderReceiver, 0.0, kCheatSaveName);
  Send(Action::SetValue, kLoaderReceiver, 0.0);
}

// Saves at once, or only marks the save as due while requested scene changes are pending. A failed
// save is reported as a warning and not tried again.
void CheatDialogController::SaveCheatGame() {
  if (scenesChanging_) {
    cheatSaveDue_ = true;
    return;
  }
  if (!loadSave_.SaveGame(kCheatSaveName, false))
    ReportWarning(kModule, Format("Could not write the cheat save: %s", loadSave_.LastError().c_str()));
}

void CheatDialogController::SaveCheatGameIfDue() {
  // Cleared before the save, or SaveCheatGame would put it off once more.
  scenesChanging_ = false;
  if (!cheatSaveDue_) return;
  cheatSaveDue_ = false;
  SaveCheatGame();
}

// ---- Streams and scenes ----------------------------------------------------------

bool CheatDialogController::StreamHandler::TakeAction(const ActionContext& context) {
  // This handler answers to two names: text sent to the stream receiver selects a stream, text
  // sent to the scene receiver is a scene typed for the selected one.
  const bool stream = Is(context.GetVictim(), kStreamReceiver);
  const Action::Type type = context.GetType();
  if (stream && type == Action::SetText) {
    Select(context.GetText());
    return true;
  }
  if (stream && type == Action::AddText) {
    newStreamName_ = context.GetText();
    return true;
  }
  if (stream && type == Action::Show) {
    BeginNewStream();
    return true;
  }
  if (!stream && type == Action::SetText) {
    // A scene typed with no stream selected has nowhere to go.
    if (!selectedStream_.empty()) owner_.editedStreams_[selectedStream_] = context.GetText();
    return true;
  }
  // Other actions are queued as they are while the dialog is open. Returning false during the
  // replay keeps them from going round in a circle.
  if (!owner_.open_ || owner_.Replaying()) return false;
  owner_.Queue(context);
  return true;
}

// A name no live stream has clears the selection, and the empty texts sent then clear the detail
// controls too.
void CheatDialogController::StreamHandler::Select(const std::string& name) {
  Stream* stream = owner_.stack_.FindStream(name);
  selectedStream_ = stream ? name : std::string();
  selectedScene_ = stream ? owner_.stack_.GetSceneName(name) : std::string();
  const Stream::FrameInfo info = stream ? stream->GetFrameInfo() : Stream::FrameInfo{};
  owner_.Send(Action::SetText, kStreamDetailHeaders, 0.0, info.header);
  owner_.Send(Action::SetText, kStreamDetails, 0.0, info.values);
  owner_.Send(Event::EngineCommand, Action::SetText, kSceneName, kStreamReceiver, 1.0, selectedScene_);
}

// Starts the selected scene on a new stream, with the selected stream as its parent. When it warns
// instead, the typed name is kept for another try.
void CheatDialogController::StreamHandler::BeginNewStream() {
  Stack& stack = owner_.stack_;
  if (newStreamName_.empty()) {
    ReportWarning(kModule, "A new stream needs a name");
    return;
  }
  // The selected stream is looked up again because it may have ended since it was selected.
  if (selectedStream_.empty() || !stack.FindStream(selectedStream_) || selectedScene_.empty()) {
    ReportWarning(kModule, Format("Stream %s needs a selected stream with a scene", newStreamName_.c_str()));
    return;
  }
  StreamOptions options;  // manual, no input, no restart, viewport, saved
  // The selected scene mostly still runs on its stream: the new stream then
  // runs a second context of it beside the first, which no save keeps.
  const std::vector<std::string> names = stack.GetStreamNames(false);
  // Looks at every live stream, not just the selected one, and ignores case in the scene's name.
  const bool running = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
    return stack.FindStream(name) && platform::EqualsIgnoringAsciiCase(stack.GetSceneName(name), selectedScene_);
  });
  if (running) {
    // The scene's name stays with the stream that runs it already; the copy
    // takes it once that stream leaves the scene.
    WriteDebugLog(Format("Stream %s runs a copy of scene %s: actions sent to %s reach it once no other stream runs "
                         "the scene",
                         newStreamName_.c_str(), selectedScene_.c_str(), selectedScene_.c_str()));
    stack.BeginSceneCopy(newStreamName_, selectedStream_, selectedScene_, 0, options);
  } else
    stack.BeginStream(newStreamName_, selectedStream_, selectedScene_, 0, options);
  // Used up: another Show without a new name only warns.
  newStreamName_.clear();
}

void CheatDialogController::StreamHandler::Clear() {
  selectedStream_.clear();
  newStreamName_.clear();
  selectedScene_.clear();
}

// ---- Inventory ----------------------------------------------------------------

std::string CheatDialogController::InvHandler::Row(const std::string& key) const {
  const InventoryItemInfo* item = Inventory::FindItem(key);
  auto found = held_.find(key);
  return Marked(found != held_.end() && found->second, item ? item->name : key);
}

void CheatDialogController::InvHandler::Fill() {
  held_.clear();
  for (const auto& [key, item] : Inventory::Items()) {
    // Without a hasItem callback each item is listed as not held.
    held_[key] = owner_.host_.hasItem && owner_.host_.hasItem(key);
    owner_.Send(Action::AddText, kInvList, 0.0, Row(key));
  }
  owner_.Send(Action::SetValue, kInvList, 0.0);
}

void CheatDialogController::InvHandler::Clear() {
  held_.clear();
  selectedItem_.clear();
  selectedRow_ = -1;
}

bool CheatDialogController::InvHandler::TakeAction(const ActionContext& context) {
  switch (context.GetType()) {
    case Action::SetText: {
      // The row shows the item's name while the tables are searched by key, so the name is turned
      // into capitals first.
      const std::string key = MakeUpperCopy(RowName(context.GetText()));
      const InventoryItemInfo* item = Inventory::FindItem(key);
      if (!item || !held_.contains(key)) {
        selectedItem_.clear();
        selectedRow_ = -1;
        return true;
      }
      selectedItem_ = key;
      // The list sends the row's number as the value; it is kept so that a later change can
      // rewrite that row in place.
      selectedRow_ = static_cast<int32_t>(context.GetValue());
      owner_.Send(Action::SetText, kInvDetailHeaders, 0.0, Inventory::DescribeItemKindLabels(*item));
      owner_.Send(Action::SetText, kInvDetails, 0.0, Inventory::DescribeItemKind(*item));
      owner_.Send(Action::SetValue, kInvCheckbox, held_[key] ? 1.0 : 0.0);
      return true;
    }
    case Action::Show:
    case Action::Hide:
    case Action::ToggleHidden: {
      if (selectedItem_.empty()) return true;
      // A reference into the map, so Row below already sees the new state.
      bool& held = held_[selectedItem_];
      // The copy ends as the replayed action leaves the real inventory.
      held = context.GetType() == Action::Show ? true : context.GetType() == Action::Hide ? false : !held;
      // A click on the check box has changed it already; it is only set when the action came from
      // elsewhere.
      if (!Is(context.GetSender(), kInvCheckbox)) owner_.Send(Action::SetValue, kInvCheckbox, held ? 1.0 : 0.0);
      owner_.Send(Action::SetText, kInvList, selectedRow_, Row(selectedItem_));
      // The queued action keeps its type but carries the item's name in place of the sender's
      // text. FindItem is not tested for null because only keys it has found become selected.
      owner_.Queue(ActionContext(context, 0.0, Inventory::FindItem(selectedItem_)->name));
      return true;
    }
    default: return false;
  }
}

// ---- Flags -----------------------------------------------------------------------

std::string CheatDialogController::FlagSearch::Row(const std::string& name) const {
  auto found = flags_.find(name);
  return Marked(found != flags_.end() && found->second, name);
}

// Copies the flags and shows the two filter boxes as they were last set: Clear resets the search
// but not the filters.
void CheatDialogController::FlagSearch::Fill() {
  flags_ = owner_.flags_.Flags();
  owner_.Send(Action::SetValue, kFlagTrueCheckbox, showTrue_ ? 1.0 : 0.0);
  owner_.Send(Action::SetValue, kFlagFalseCheckbox, showFalse_ ? 1.0 : 0.0);
  Refill();
}

void CheatDialogController::FlagSearch::Clear() {
  flags_.clear();
  rows_.clear();
  search_.clear();
  selectedFlag_.clear();
  selectedRow_ = -1;
}

// Rebuilds the list from the copy, the search text and the two filters. With both filters off
// nothing is listed.
void CheatDialogController::FlagSearch::Refill() {
  owner_.Send(Action::Collapse, kFlagList, -1.0);
  const std::string search = MakeUpperCopy(search_);
  rows_.clear();
  for (const auto& [name, value] : flags_)
    if (name.find(search) != std::string::npos && (value ? showTrue_ : showFalse_)) rows_.push_back(name);
  for (const std::string& name : rows_) owner_.Send(Action::AddText, kFlagList, 0.0, Row(name));
  int32_t selected = 0;
  // Selects the first row that starts with the search, or else the last row sorting before it.
  // Searching "KEY" in "BLUE_KEY", "KEY_RED" selects row 1; in "A_KEY", "MONKEY" no row starts
  // with it, and row 0 is taken because "A_KEY" sorts before "KEY". If no row does either, -1 is
  // sent.
  if (!search.empty()) {
    selected = -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].starts_with(search)) {
        selected = static_cast<int32_t>(i);
        break;
      }
      if (rows_[i] < search) selected = static_cast<int32_t>(i);
    }
  }
  owner_.Send(Action::SetValue, kFlagList, selected);
  // The selection follows its flag to its new row, or goes when it is not listed.
  auto row = std::find(rows_.begin(), rows_.end(), selectedFlag_);
  // A flag the filters now hide is deselected, so a later toggle cannot change a flag that is not
  // on screen.
  if (row == rows_.end()) {
    selectedFlag_.clear();
    selectedRow_ = -1;
  } else {
    selectedRow_ = static_cast<int32_t>(row - rows_.begin());
  }
}

bool CheatDialogController::FlagSearch::TakeAction(const ActionContext& context) {
  const Action::Type type = context.GetType();
  if (Is(context.GetVictim(), kFlagSearchReceiver)) {
    switch (type) {
      case Action::Show:
      // Show and Hide switch the filter for true flags, Enable and Disable the one for false
      // flags.
      case Action::Hide: showTrue_ = type == Action::Show; break;
      case Action::Enable:
      case Action::Disable: showFalse_ = type == Action::Enable; break;
      case Action::SetText: search_ = context.GetText(); break;
      default: return false;
    }
    Refill();
    return true;
  }
  switch (type) {
    case Action::SetText: {
      const std::string name = MakeUpperCopy(RowName(context.GetText()));
      selectedFlag_ = flags_.contains(name) ? name : std::string();
      selectedRow_ = selectedFlag_.empty() ? -1 : static_cast<int32_t>(context.GetValue());
      return true;
    }
    case Action::ToggleHidden:
    case Action::ToggleDisabled: {
      if (selectedFlag_.empty()) return true;
      flags_[selectedFlag_] = !flags_[selectedFlag_];
      // The row is rewritten in place without a Refill, so a flag toggled against the filters
      // stays listed until the next search or filter change.
      owner_.Send(Action::SetText, kFlagList, selectedRow_, Row(selectedFlag_));
      // Both kinds of toggle are queued as ToggleDisabled with the flag's name as text. Two
      // toggles of one flag queue two actions, which cancel out in the replay as they did in the
      // copy.
      owner_.Queue(ActionContext(Action(Event::ListboxItemDblClick, Action::ToggleDisabled, context.GetVictim(),
                                        context.GetSender()),
                                 0.0, selectedFlag_));
      return true;
    }
    case Action::GetValue: owner_.Send(Action::SetValue, context.GetSender(), 0.0); return true;
    default: return false;
  }
}

// ---- Variables -------------------------------------------------------------------

std::string CheatDialogController::VarHandler::Row(const std::string& name) const {
  auto found = values_.find(name);
  // TakeAction reads the name back up to the first space, so the name has to stay in front: "SCORE
  // 3.000000" gives "SCORE".
  return Format("%s %f", name.c_str(), found == values_.end() ? 0.0 : found->second);
}

void CheatDialogController::VarHandler::Fill() {
  values_ = owner_.vars_.Values();
  for (const auto& [name, value] : values_) owner_.Send(Action::AddText, kVarList, 0.0, Row(name));
  owner_.Send(Action::SetValue, kVarList, 0.0);
}

void CheatDialogController::VarHandler::Clear() {
  values_.clear();
  selectedVar_.clear();
  selectedRow_ = -1;
}

// The sender tells the two uses of SetText apart: from the list it selects a variable, from the
// edit box it changes the selected one.
bool CheatDialogController::VarHandler::TakeAction(const ActionContext& context) {
  if (context.GetType() != Action::SetText) return false;
  const std::string& text = context.GetText();
  if (Is(context.GetSender(), kVarList)) {
    const std::string name = MakeUpperCopy(text.substr(0, text.find(' ')));
    auto found = values_.find(name);
    if (found == values_.end()) {
      selectedVar_.clear();
      selectedRow_ = -1;
      return true;
    }
    selectedVar_ = name;
    selectedRow_ = static_cast<int32_t>(context.GetValue());
    owner_.Send(Action::SetText, kVarValueBox, 0.0, Format("%f", found->second));
    return true;
  }
  if (Is(context.GetSender(), kVarValueBox)) {
    // An edit with no variable selected, or that is not a number, changes nothing.
    const std::optional<double> value = ReadDecimal(text);
    if (selectedVar_.empty() || !value) return true;
    values_[selectedVar_] = *value;
    owner_.Send(Action::SetText, kVarList, selectedRow_, Row(selectedVar_));
    // The edit arrives as text but is queued as a SetValue, with the parsed number as the value
    // and the variable's name as the text.
    owner_.Queue(ActionContext(Action(context.GetCause(), Action::SetValue, context.GetVictim(), context.GetSender()),
                               *value, selectedVar_));
    return true;
  }
  return false;
}

// ---- Story clock and difficulty ------------------------------------------------------

void CheatDialogController::TimeHandler::Fill() {
  const GAMEFLOW& flow = owner_.flow_;
  day_ = flow.day;
  // The game keeps minutes since midnight: 605 shows as hour 10, minute 5.
  hour_ = flow.minuteOfDay / 60;
  minute_ = flow.minuteOfDay % 60;
  senior_ = flow.difficulty == kSenior;
  owner_.Send(Action::SetText, kDayBox, 0.0, Format("%i", day_));
  owner_.Send(Action::SetText, kHourBox, 0.0, Format("%i", hour_));
  owner_.Send(Action::SetText, kMinuteBox, 0.0, Format("%i", minute_));
  owner_.Send(Action::SetValue, kDifficultyCheck, senior_ ? 1.0 : 0.0);
}

bool CheatDialogController::TimeHandler::TakeAction(const ActionContext& context) {
  if (context.GetType() == Action::SetValue) {
    senior_ = context.GetValue() == 1.0;
    difficultyEdited_ = true;
    return true;
  }
  if (context.GetType() != Action::SetText) return false;
  // The three boxes share one receiver, so the sender picks the field. An unknown sender is left
  // unhandled.
  int32_t* field = Is(context.GetSender(), kDayBox)      ? &day_
                   : Is(context.GetSender(), kHourBox)   ? &hour_
                   : Is(context.GetSender(), kMinuteBox) ? &minute_
                                                         : nullptr;
  if (!field) return false;
  // A text that is no count (half typed, say) changes nothing.
  if (const std::optional<int32_t> value = ReadCount(context.GetText())) {
    *field = *value;
    // Set only for a readable number, so a box left blank does not make Apply write the clock.
    timeEdited_ = true;
  }
  return true;
}

// Writes only what was edited: an untouched clock or difficulty keeps the value the game has now,
// not the one read by Fill.
void CheatDialogController::TimeHandler::Apply() {
  GAMEFLOW& flow = owner_.flow_;
  if (timeEdited_) {
    // Hours and minutes past the day carry into the following days.
    flow.SetDayAndMinute(day_, int64_t(hour_) * 60 + minute_);
  }
  // Day 2, hour 25 and minute 90 make 1590 minutes, which is 02:30 on day 3. The sum above is
  // 64-bit because a large typed hour times 60 would overflow 32 bits.
  if (difficultyEdited_) flow.difficulty = senior_ ? kSenior : kJunior;
}
