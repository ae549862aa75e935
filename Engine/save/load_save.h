#pragma once
// The save/load manager: one instance, owned by the application. It keeps the
// game store (the content of a save file) and the attic store (state that
// outlives one game, in its own attic file), asks every Savable to store its
// chunk before a save and to read it back after a load, writes and reads save
// files, the attic file and saved pictures, runs a requested load at the start
// of the next frame, the autosave at the end of a frame in which a scene
// started, and tracks whether the game has unsaved changes. It is also the
// engine's half of the save, load, overwrite and exit dialogs
// (load_save_dialogs.cpp): the receivers their controls send to, the exit
// question with the action it holds back, the save lists and thumbnails.
//
// Every file lives in the saved-games folder and is found without regard to
// case. Files are written whole to a temporary file and renamed over the old
// one: a failed save leaves the old file as it was and answers false with
// LastError() saying why; it never ends the game. A load reads and checks the
// whole file before anything of the running game changes.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvui/actions/can_take_action.h"
#include "save/captured_image.h"
#include "save/load_save_config.h"
#include "save/load_save_host.h"
#include "save/savable_chunk_store.h"
#include "save/save_header.h"

class Savable;

class CLoadSave final : public UI::CanTakeAction {
 public:
  // The receivers of the save, load, overwrite and exit dialogs, in the order
  // they are asked.
  static constexpr const char* kReceiverNames[] = {"Engine_Loader", "Engine_Saver", "Engine_ExitQuery",
                                                   "Engine_SaveQuery", "Engine_SaveOverwrite"};
  // The texture name under which the dialogs show a save's thumbnail.
  static constexpr char kThumbnailTexture[] = "Engine_LoadSave";
  // The only thumbnail size a selected save shows (an 800 x 480 viewport's).
  static constexpr int32_t kShownThumbnailWidth = 256;
  static constexpr int32_t kShownThumbnailHeight = 153;

  // The pending-load name that starts a new game instead.
  static constexpr char kNewGameName[] = "_StartNewGame_";
  // A save path must be shorter than this.
  static constexpr size_t kMaxPathLength = 260;
  // Keys of saved pictures end with this.
  static constexpr char kPictureSuffix[] = "_SSPIC";
  // Added to the name of a damaged attic file when it is put aside.
  static constexpr char kDamagedSuffix[] = ".damaged";
  // The most bytes a save or attic file may hold (a game's saves take well
  // under a megabyte); a longer file is refused before it is read.
  static constexpr uint32_t kMaxFileBytes = 256u << 20;

  explicit CLoadSave(LoadSaveHost host);
  // Writes the attic file first when the attic store changed, then forgets
  // every savable still registered: they see no manager from then on.
  ~CLoadSave() override;
  CLoadSave(const CLoadSave&) = delete;
  CLoadSave& operator=(const CLoadSave&) = delete;

  // Takes the boot script's settings, makes the saved-games folder when it is
  // missing, removes what saves cut short by a kill left there, then loads
  // the attic file.
  void Configure(const LoadSaveConfig& config);
  const LoadSaveConfig& Config() const { return config_; }
  // The settings' "AutoSave" switch.
  void SetAutoSaveEnabled(bool enabled) { autoSaveEnabled_ = enabled; }

  // Asks every savable, in the order of creation, to store its chunk. A
  // handler deleted meanwhile goes when all have been asked.
  void StoreAllSavables(const std::string& saveName);

  // Writes the save file `name`. False, with LastError() set and the old file
  // untouched, when the name is invalid, another save is running (a savable
  // that saves from its OnSave) or the file cannot be written; a file that
  // cannot be written is also said on stderr, once while the same failure
  // repeats (an autosave at every scene start). A manual save
  // (not asAutosave) clears the unsaved changes and performs the held-back
  // action.
  bool SaveGame(const std::string& name, bool asAutosave);
  // Reads the save file `name` and restores the game from it (the game-flow
  // record but the window's focus and the state it returns to). False, with
  // LastError() set and the running game untouched, when the file is missing,
  // belongs to another game or is malformed anywhere.
  bool LoadGame(const std::string& name, bool* wasAutosave = nullptr);
  // Why the last SaveGame, LoadGame or WriteAtticFile failed.
  const std::string& LastError() const { return lastError_; }

  // Asks for `name` (or kNewGameName) to be loaded at the start of the next frame.
  void RequestLoad(const std::string& name);
  bool LoadRequested() const { return loadRequested_; }
  // Start of every running frame: performs a requested load. A load that
  // fails is reported as a warning and the game goes on.
  void ProcessPendingLoad();
  // End of every running frame: the autosave, when a scene started, saving
  // is allowed and enabled, and the save-prompt flag has its configured state.
  void DoAutoSave();
  // End of every running frame, once it is drawn and before the autosave: a
  // save written while the frame was built (a scene's script saving as the
  // scene starts, say) pictured the frame before, which may be another
  // scene; its file takes this frame's picture instead.
  void RetakePictureOfLastSave();
  // ---- the dialogs ------------------------------------------------------------
  // The five receivers (victims compared without case): what the dialogs'
  // controls send. False for another victim or a type the receiver does not
  // handle.
  bool TakeAction(const UI::ActionContext& context) override;
  // The save-exit query before `action` (quitting, opening the load dialog):
  // holds the action with the value -1 and performs it at once when nothing
  // changed or the save-prompt flag says not to ask; otherwise shows
  // "SaveQueryDialog" (or "ExitQueryDialog" while saving is not allowed) and
  // waits for the answer. When no panel takes the question the action is
  // performed at once: a game without the dialogs can still be left.
  void QuerySaveOnExit(const UI::ActionContext& action);
  // Routes the held action, if any, and forgets it. It is detached before it
  // is routed: a query that the routing starts holds its own.
  void ProceedWithPendingAction();
  void CancelPendingAction() { pendingAction_.reset(); }
  bool HasPendingAction() const { return pendingAction_ != nullptr; }
  // Sends addText to `list` with the name of every valid save of this game
  // (autosaves left out when asked), oldest file first. Answers how many,
  // or -1 when the folder holds no file with the save extension.
  int FillSaveList(const std::string& list, bool leaveOutAutosaves);
  // The picture behind kThumbnailTexture: while the save dialog asks, the
  // thumbnail captured when it opened; otherwise the selected save's, when
  // it is exactly kShownThumbnailWidth x kShownThumbnailHeight.
  std::optional<CapturedImage> GetThumbnailPicture() const;
  // Date and time as the load dialog shows them ("M/d/yy h:mm AM"), in local time.
  static std::string FormatSaveTime(int64_t secondsSinceEpoch);

  // A new game: both names become the default name, the game store empties.
  void ResetSaveName();
  // Every scene start: there are unsaved changes and an autosave is due.
  void NoteSceneStarted();

  // False for a name with any of < > : * ? " / \ | or a control character,
  // for the new-game name in any case, and when the save path would be
  // kMaxPathLength characters or longer.
  bool IsValidSaveName(std::string_view name) const;
  bool SaveExists(const std::string& name) const;
  bool DeleteSave(const std::string& name);
  // Refuses to replace another save.
  bool RenameSave(const std::string& oldName, const std::string& newName);
  // Takes the name when it is valid; answers whether it did.
  bool SetAutoSaveName(const std::string& name);
  // The header block of a save of this game, or nothing.
  std::optional<SaveHeader> ReadSaveHeader(const std::string& name) const;
  // Folder, name and extension (a '.' is put in front of an extension
  // without one), as written: not resolved against the disk.
  std::string MakeSavePath(std::string_view name, std::string_view extension) const;

  // Stores the viewport's rectangle (left, top, right, bottom; right and
  // bottom exclusive), clipped to the viewport, as a picture chunk under
  // `name`: the archive's 20-byte file header (kind 2, width, height, 1, byte
  // count), then PNG bytes. False when there is no capture, the rectangle is
  // empty, inverted or outside the viewport, or encoding fails.
  bool SavePicture(const std::string& name, int32_t left, int32_t top, int32_t right, int32_t bottom);
  // The game store's keys that end in kPictureSuffix, in key order.
  std::vector<std::string> GetSavedPictureNames() const;

  // A missing attic file leaves the attic store empty; one that cannot be
  // read or is malformed is a fatal error naming the file, after the file
  // was renamed with kDamagedSuffix so that the next start works.
  void LoadAtticFile();
  bool WriteAtticFile();
  // At exit: writes the attic file when the attic store changed. A failure
  // is reported once, as a warning and a line on stderr, and answers false
  // (the program then ends with a non-zero code).
  bool WriteChangedAttic();
  std::string AtticPath() const;

  SavableChunkStore& GameStore() { return gameStore_; }
  SavableChunkStore& AtticStore() { return attic_; }
  // The header last written or read.
  const SaveHeader& Header() const { return header_; }

  // True while the savables read their chunks and the scenes start after a load.
  bool IsLoading() const { return loading_; }
  // The name of the game being loaded while IsLoading(); nothing otherwise.
  std::optional<std::string> LoadingName() const {
    return loading_ ? std::optional<std::string>(loadingName_) : std::nullopt;
  }
  bool HasUnsavedChanges() const { return unsavedChanges_; }
  void SetUnsavedChanges(bool changed) { unsavedChanges_ = changed; }
  bool SavingAllowed() const { return savingAllowed_; }
  void SetSavingAllowed(bool allowed) { savingAllowed_ = allowed; }
  bool AutosavePending() const { return autosavePending_; }

  // The name selected in the load dialog (and of a requested load).
  const std::string& PendingName() const { return pendingName_; }
  void SetPendingName(std::string name) { pendingName_ = std::move(name); }
  // The name the save dialog offers.
  const std::string& CurrentSaveName() const { return currentSaveName_; }
  void SetCurrentSaveName(std::string name) { currentSaveName_ = std::move(name); }
  const std::string& TypedSaveName() const { return typedSaveName_; }
  void SetTypedSaveName(std::string name) { typedSaveName_ = std::move(name); }

 private:
  friend class Savable;
  void RegisterSavable(Savable* savable);
  void UnregisterSavable(Savable* savable);

  void RemoveLeftoverTemporaries() const;
  // Makes a missing saved-games folder; when it cannot be made, says once
  // that games cannot be saved (each save then fails with its reason).
  void MakeSavedGamesFolder();
  SaveHeader FillSaveHeader(bool asAutosave) const;
  std::string GameTitle() const;
  std::string ResolvedSavePath(std::string_view name) const;
  // Writes a whole file through the host's writer. False with lastError_
  // "<what>: the file '<path>' could not be written: <step and reason>", and
  // a log line saying which step failed.
  bool WriteWholeFile(const std::string& path, const OutputBuffer& data, const char* what);
  // Prints lastError_ on stderr, unless it was the last one printed.
  void PrintWriteFailure();
  bool Fail(std::string error);
  bool Send(UI::Action::Type type, const char* victim, double value = 0.0, const std::string& text = std::string());
  bool LoaderAction(const UI::ActionContext& context);
  bool SaverAction(const UI::ActionContext& context);
  bool ExitQueryAction(const UI::ActionContext& context);
  bool SaveQueryAction(const UI::ActionContext& context);
  bool SaveOverwriteAction(const UI::ActionContext& context);
  // The save-name part of a file name with the save extension; nothing for
  // other files.
  std::optional<std::string> SaveNameOf(const std::string& fileName) const;

  LoadSaveHost host_;
  LoadSaveConfig config_;
  SavableChunkStore gameStore_;
  SavableChunkStore attic_;
  SaveHeader header_;
  // The last save written, until its picture is retaken: its file and the
  // bytes after its header block.
  struct PictureDue {
    std::string name;
    std::string path;
    std::string afterHeader;
  };
  std::optional<PictureDue> pictureDue_;

  bool autoSaveEnabled_ = true;
  bool loading_ = false;
  bool saving_ = false;
  bool unsavedChanges_ = false;
  bool savingAllowed_ = true;
  bool autosavePending_ = false;
  bool loadRequested_ = false;
  bool atticFailureReported_ = false;
  bool savesOffReported_ = false;
  std::string pendingName_, currentSaveName_, typedSaveName_;
  std::string loadingName_;
  // The action the save-exit query holds back.
  std::unique_ptr<UI::ActionContext> pendingAction_;
  // The save dialog's own thumbnail, captured when it opened.
  Thumbnail freshThumbnail_;
  bool useSelectedThumbnail_ = true;
  std::string lastError_;
  std::string printedWriteFailure_;

  std::map<uint64_t, Savable*> savablesById_;
  std::map<Savable*, uint64_t> idsBySavable_;
  uint64_t lastId_ = 0;
};
