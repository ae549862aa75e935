// The engine's half of the save, load, overwrite and exit dialogs: the five
// receivers the dialogs' controls talk to, the save-exit query with the
// action it holds back, the save lists and the thumbnail the dialogs show.
#include <algorithm>
#include <ctime>

#include "base/errors.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "save/load_save.h"

namespace {

using UI::Action;

// Receiver names are compared without case, so a script may spell them as it likes.
bool Is(const char* victim, const char* name) { return platform::EqualsIgnoringAsciiCase(victim, name); }

// Blank means spaces and the characters from tab to carriage return (9 to 13). Empty text is blank
// too, since all_of holds for an empty range.
bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// The last-write time of a file, found by listing its folder.
std::optional<int64_t> ModifiedSeconds(const std::string& path) {
  // "Save/Slot.sav" splits into "Save" and "Slot.sav"; a path without a slash is looked up in the
  // current folder. The name must match the listing exactly, so callers pass a path already
  // resolved to the spelling on disk.
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  for (const platform::FolderEntry& entry : platform::ListFolder(folder))
    if (!entry.isFolder && entry.name == file) return entry.modifiedSeconds;
  // Also the answer for a folder of that name.
  return std::nullopt;
}

}  // namespace

// False means either that the host gave no sendCommand or that nothing in the UI took the command.
// QuerySaveOnExit depends on this to notice a dialog that could not be shown.
bool CLoadSave::Send(Action::Type type, const char* victim, double value, const std::string& text) {
  return host_.sendCommand && host_.sendCommand(type, victim, value, text);
}

// The receivers also return false for an action type they do not know, so false says "not handled
// here" and not "failed".
bool CLoadSave::TakeAction(const UI::ActionContext& context) {
  const char* victim = context.GetVictim();
  if (Is(victim, "Engine_Loader")) return LoaderAction(context);
  if (Is(victim, "Engine_Saver")) return SaverAction(context);
  if (Is(victim, "Engine_ExitQuery")) return ExitQueryAction(context);
  if (Is(victim, "Engine_SaveQuery")) return SaveQueryAction(context);
  if (Is(victim, "Engine_SaveOverwrite")) return SaveOverwriteAction(context);
  return false;
}

bool CLoadSave::LoaderAction(const UI::ActionContext& context) {
  switch (context.GetType()) {
    case Action::Show:
      // The value tells the two passes apart: 0 or more is a fresh request, a negative one is the
      // held action coming back from ProceedWithPendingAction.
      if (context.GetValue() >= 0) {
        // Asked first; the answer opens the dialog with the value -1.
        QuerySaveOnExit(context);
      } else {
        // Both -1 (no save files) and 0 (none that can be listed) switch the load button off.
        const int listed = FillSaveList("LoadList", false);
        Send(listed < 1 ? Action::Disable : Action::Enable, "LoadButton");
        Send(Action::SetValue, "LoadList");
        Send(Action::Show, "LoadDialog");
      }
      return true;
    case Action::Hide:
      // With the name gone, a later SetValue requests no load and GetThumbnailPicture has no
      // selected save to read.
      pendingName_.clear();
      Send(Action::Hide, "LoadDialog");
      Send(Action::Collapse, "LoadList");
      return true;
    case Action::SetText: {
      // Stored before the picture is set below, because GetThumbnailPicture reads the save that
      // this name points to.
      pendingName_ = context.GetText();
      // The new-game entry is a valid choice but has no file, so there is no time or picture to
      // look up for it.
      if (platform::EqualsIgnoringAsciiCase(pendingName_, kNewGameName)) return true;
      // The file's time, whatever it holds; none for a name without a file.
      const std::optional<int64_t> written =
          IsValidSaveName(pendingName_) ? ModifiedSeconds(ResolvedSavePath(pendingName_)) : std::nullopt;
      // An empty text replaces the time of the save selected before.
      Send(Action::SetText, "LoadGameDetails", 0.0, written ? FormatSaveTime(*written) : std::string());
      Send(Action::SetImage, "LoadScreenshot", 0.0, kThumbnailTexture);
      return true;
    }
    // Only marks the load as requested. Loading tears down the running game, so it is not done
    // inside a UI action.
    case Action::SetValue:
      // Nothing selected: nothing to load.
      if (!pendingName_.empty()) loadRequested_ = true;
      return true;
    default: return false;
  }
}

bool CLoadSave::SaverAction(const UI::ActionContext& context) {
  switch (context.GetType()) {
    case Action::Show: {
      // Autosaves are left out, so the player is not offered one to save over.
      FillSaveList("SaveList", true);
      typedSaveName_ = currentSaveName_;
      Send(Action::SetText, "SaveName", 1.0, typedSaveName_);  // 1: selected whole
      Send(Action::Show, "SaveDialog");
      // The host hands over the viewport as drawn last, so the dialog shown just before is not in
      // the picture yet. Without a capture the thumbnail stays empty.
      const std::optional<CapturedImage> capture = host_.captureViewport ? host_.captureViewport() : std::nullopt;
      freshThumbnail_ = capture ? Thumbnail::FromCapture(*capture) : Thumbnail();
      // The flag is clear only while the picture is being set, so that a request for it made
      // during that command gets the fresh capture. Afterwards requests go back to the save
      // selected in the load dialog.
      useSelectedThumbnail_ = false;
      Send(Action::SetImage, "SaveScreenshot", 0.0, kThumbnailTexture);
      useSelectedThumbnail_ = true;
      return true;
    }
    case Action::Hide:
      Send(Action::Hide, "SaveDialog");
      Send(Action::Collapse, "SaveList");
      typedSaveName_.clear();
      // Closing the save dialog lets the held action go ahead. With nothing held, this does
      // nothing.
      ProceedWithPendingAction();
      return true;
    // This switch decides in QuerySaveOnExit whether the player is offered a save or only asked to
    // confirm leaving.
    case Action::Enable: savingAllowed_ = true; return true;
    case Action::Disable: savingAllowed_ = false; return true;
    case Action::SetText:
      // Each keystroke: a name that cannot be saved under is put back.
      if (IsValidSaveName(context.GetText())) typedSaveName_ = context.GetText();
      else Send(Action::SetText, "SaveName", 0.0, typedSaveName_);
      return true;
    case Action::SetValue: {
      // The dialog stays open: a blank name is no name to save under.
      if (IsBlank(typedSaveName_)) return true;
      Send(Action::Hide, "SaveDialog");
      Send(Action::Collapse, "SaveList");
      // A value of 0 or more comes from the save dialog itself and asks before replacing a file.
      // The overwrite dialog answers yes with -1, which skips the question. The typed name is kept
      // meanwhile, since the second pass needs it.
      if (context.GetValue() >= 0 && SaveExists(typedSaveName_)) {
        Send(Action::Show, "SaveOverwriteDialog");
        return true;
      }
      // A copy, so the name used for the warning and the current save cannot change if
      // typedSaveName_ does while the save runs.
      const std::string name = typedSaveName_;
      // A save that cannot be written leaves the game running and the held
      // action waiting.
      if (!SaveGame(name, false))
        ReportWarning("CLoadSave::SaveGame", Format("Failed to save game '%s': %s", name.c_str(), lastError_.c_str()));
      currentSaveName_ = name;
      typedSaveName_.clear();
      return true;
    }
    default: return false;
  }
}

bool CLoadSave::SaveOverwriteAction(const UI::ActionContext& context) {
  switch (context.GetType()) {
    case Action::Enable:  // yes: saved without asking again
      Send(Action::Hide, "SaveOverwriteDialog");
      // Goes back through the UI to SaverAction, where the negative value leads straight to the
      // save.
      Send(Action::SetValue, "Engine_Saver", -1.0);
      return true;
    case Action::Disable:  // no: the save dialog again
      Send(Action::Hide, "SaveOverwriteDialog");
      // Opens the save dialog afresh: the list is filled again, the name starts from the current
      // save and a new thumbnail is taken.
      Send(Action::Show, "Engine_Saver");
      return true;
    default: return false;
  }
}

bool CLoadSave::SaveQueryAction(const UI::ActionContext& context) {
  switch (context.GetType()) {
    // The held action stays in pendingAction_ while the player picks a name.
    case Action::Show:  // save first
      Send(Action::Hide, "SaveQueryDialog");
      Send(Action::Show, "Engine_Saver");
      return true;
    case Action::Hide:  // do not save
      Send(Action::Hide, "SaveQueryDialog");
      ProceedWithPendingAction();
      return true;
    case Action::Disable:  // cancel
      Send(Action::Hide, "SaveQueryDialog");
      CancelPendingAction();
      return true;
    default: return false;
  }
}

// The dialog used while saving is switched off, so it has just two answers: go ahead, or drop the
// held action.
bool CLoadSave::ExitQueryAction(const UI::ActionContext& context) {
  switch (context.GetType()) {
    case Action::Enable:
      Send(Action::Hide, "ExitQueryDialog");
      ProceedWithPendingAction();
      return true;
    case Action::Disable:
      Send(Action::Hide, "ExitQueryDialog");
      CancelPendingAction();
      return true;
    default: return false;
  }
}

// ---- the save-exit query ------------------------------------------------------------

void CLoadSave::QuerySaveOnExit(const UI::ActionContext& action) {
  // Sent again with -1, the action does not ask a second time.
  const Action held(action.GetCause(), action.GetType(), action.GetVictim(), action.GetSender());
  // The member keeps its own copy, since the answer comes in a later action. A new query replaces
  // an action still held from an earlier one.
  pendingAction_ = std::make_unique<UI::ActionContext>(held, -1.0);
  if (!unsavedChanges_) {
    // Whatever changed since the last save or load shows in the store.
    StoreAllSavables("");
    // The store is compared only after the savables have written their state into it; asked
    // earlier, it would miss changes made since. A true result stays in unsavedChanges_, so the
    // next query skips this work.
    unsavedChanges_ = config_.alwaysPromptOnExit || gameStore_.IsDirty();
    if (!unsavedChanges_) {
      ProceedWithPendingAction();
      return;
    }
  }
  // Without a flagIsSet function the flag counts as clear, which matches the default
  // savePromptFlagState of false and so still prompts.
  const bool flag = host_.flagIsSet && host_.flagIsSet(config_.savePromptFlag);
  if (flag != config_.savePromptFlagState) {
    ProceedWithPendingAction();
    return;
  }
  // If no dialog could be shown, nobody would ever answer, so the action goes ahead instead of
  // being held forever.
  if (!Send(Action::Show, savingAllowed_ ? "SaveQueryDialog" : "ExitQueryDialog")) ProceedWithPendingAction();
}

void CLoadSave::ProceedWithPendingAction() {
  // Taken out before it is routed: the action may lead back into this class and hold a new one,
  // and a second call finds nothing to repeat. A held Show of Engine_Loader returns this way to
  // LoaderAction with -1.
  std::unique_ptr<UI::ActionContext> held = std::move(pendingAction_);
  if (held && host_.routeAction) host_.routeAction(*held);
}

// ---- lists and pictures ----------------------------------------------------------------

std::optional<std::string> CLoadSave::SaveNameOf(const std::string& fileName) const {
  const std::string& extension = config_.saveExtension;
  if (extension.empty()) return std::nullopt;
  // The extension may be configured as "sav" or ".sav"; both give the suffix ".sav".
  const std::string suffix = extension.front() == '.' ? extension : "." + extension;
  // The file name must be longer than the suffix, so a file called just ".sav" is no save.
  // "Slot.SAV" matches and gives "Slot".
  if (fileName.size() <= suffix.size() ||
      !platform::EqualsIgnoringAsciiCase(std::string_view(fileName).substr(fileName.size() - suffix.size()), suffix))
    return std::nullopt;
  // The name is everything before the last '.'.
  return fileName.substr(0, fileName.rfind('.'));
}

// Returns -1 when the folder holds no file with the save extension, 0 when there are some but none
// can be listed, and otherwise the number of names added.
int CLoadSave::FillSaveList(const std::string& list, bool leaveOutAutosaves) {
  const std::string folder = host_.savedGamesFolder ? host_.savedGamesFolder() : std::string();
  struct Found {
    std::string name;
    int64_t seconds;
    int32_t nanoseconds;
  };
  std::vector<Found> saves;
  bool anySaveFile = false;
  for (const platform::FolderEntry& entry : platform::ListFolder(folder.empty() ? "." : folder)) {
    const std::optional<std::string> name = entry.isFolder ? std::nullopt : SaveNameOf(entry.name);
    if (!name) continue;
    // Set before the header is read, so a folder of nothing but broken saves gives 0 and not -1.
    anySaveFile = true;
    const std::optional<SaveHeader> header = ReadSaveHeader(*name);
    // A save whose header cannot be read is passed over quietly and does not spoil the rest of the
    // list.
    if (!header || (leaveOutAutosaves && header->autosaveMarker != 0)) continue;
    saves.push_back({*name, entry.modifiedSeconds, entry.modifiedNanoseconds});
  }
  if (!anySaveFile) return -1;
  // Oldest first; files of the same time in the order listed (by name).
  std::stable_sort(saves.begin(), saves.end(), [](const Found& a, const Found& b) {
    // Nanoseconds decide between saves written within the same second.
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanoseconds < b.nanoseconds;
  });
  for (const Found& save : saves) Send(Action::AddText, list.c_str(), 0.0, save.name);
  return static_cast<int>(saves.size());
}

std::optional<CapturedImage> CLoadSave::GetThumbnailPicture() const {
  CapturedImage picture;
  if (!useSelectedThumbnail_) {
    picture = freshThumbnail_.ToImage();
  } else if (!pendingName_.empty()) {
    const std::optional<SaveHeader> header = ReadSaveHeader(pendingName_);
    // A thumbnail of another size than the dialogs show is treated as no picture.
    if (header && header->thumbnail.width == kShownThumbnailWidth && header->thumbnail.height == kShownThumbnailHeight)
      picture = header->thumbnail.ToImage();
  }
  // Covers every way of having no picture: no selection, an unreadable save, a wrong size or an
  // empty capture.
  if (!picture.IsWhole()) return std::nullopt;
  return picture;
}

std::string CLoadSave::FormatSaveTime(int64_t secondsSinceEpoch) {
  const std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  // A time that cannot be converted gives empty text.
  if (!::localtime_r(&time, &local)) return std::string();
  // Turns 0 to 23 into a 12-hour clock: 0 and 12 become 12, and 13 becomes 1.
  const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  // tm_mon counts from 0 and tm_year from 1900, so month 0, day 9, year 105 at 00:07 reads "1/9/05
  // 12:07 AM".
  return Format("%d/%d/%02d %d:%02d %s", local.tm_mon + 1, local.tm_mday, local.tm_year % 100, hour, local.tm_min,
                local.tm_hour < 12 ? "AM" : "PM");
}
