#include "save/load_save.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/engine_clock.h"
#include "base/errors.h"
#include "base/game_flow_record.h"
#include "base/output_buffer.h"
#include "platform/os/codepage.h"
#include "platform/os/files.h"
#include "platform/os/message_box.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "platform/os/user.h"
#include "qvui/handlers/event_handler.h"
#include "save/savable.h"
#include "save/save_file.h"

namespace {

// Clears a busy flag however the work it guards ends.
class BusyScope {
 public:
  explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyScope() { flag_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& flag_;
};

bool PathExists(const std::string& path) { return platform::IsRegularFile(path) || platform::IsFolder(path); }

// The last state that a loaded game records, as saves have always had it.
constexpr int32_t kLastStateAfterLoad = 2;

// Reads a save or attic file whole. Its length is checked first: a sparse
// file claims gigabytes while it takes almost nothing on disk.
bool ReadSaveOrAtticFile(const std::string& path, std::string& bytes, std::string& problem) {
  const int64_t size = platform::RegularFileLength(path);
  if (size > int64_t{CLoadSave::kMaxFileBytes}) {
    problem = Format("the file holds %lld bytes, more than a saved game may hold (%u MB)", static_cast<long long>(size),
                     CLoadSave::kMaxFileBytes >> 20);
    return false;
  }
  if (platform::ReadWholeFile(path, bytes)) return true;
  problem = "the file cannot be read";
  return false;
}

}  // namespace

CLoadSave::CLoadSave(LoadSaveHost host) : host_(std::move(host)) {}

CLoadSave::~CLoadSave() {
  WriteChangedAttic();
  for (const auto& [savable, id] : idsBySavable_) savable->manager_ = nullptr;
}

bool CLoadSave::WriteChangedAttic() {
  if (atticFailureReported_) return false;
  if (!attic_.IsDirty() || WriteAtticFile()) return true;
  // Nothing else will tell the player at exit; a warning reaches stderr too.
  ReportWarning("CLoadSave::WriteAtticFile", lastError_);
  atticFailureReported_ = true;
  return false;
}

void CLoadSave::Configure(const LoadSaveConfig& config) {
  config_ = config;
  MakeSavedGamesFolder();
  RemoveLeftoverTemporaries();
  LoadAtticFile();
}

void CLoadSave::MakeSavedGamesFolder() {
  const std::string folder = host_.savedGamesFolder ? host_.savedGamesFolder() : std::string();
  errno = 0;
  if (folder.empty() || platform::IsFolder(folder) || platform::MakeFolders(folder)) return;
  const int reason = errno ? errno : EIO;
  if (savesOffReported_) return;
  savesOffReported_ = true;
  ReportWarning("CLoadSave::Configure", Format("Games cannot be saved: the saved-games folder '%s' cannot be made: %s",
                                               folder.c_str(), std::strerror(reason)));
}

void CLoadSave::RemoveLeftoverTemporaries() const {
  const std::string folder = host_.savedGamesFolder ? host_.savedGamesFolder() : std::string();
  if (folder.empty()) return;
  // Only temporaries of saves and of the attic: the folder may hold others' files.
  auto ours = [](std::string_view target, const void* context) {
    const LoadSaveConfig& config = *static_cast<const LoadSaveConfig*>(context);
    for (const std::string& extension : {config.saveExtension, config.atticExtension}) {
      if (extension.empty()) continue;
      const std::string suffix = extension.front() == '.' ? extension : "." + extension;
      if (target.size() > suffix.size() &&
          platform::EqualsIgnoringAsciiCase(target.substr(target.size() - suffix.size()), suffix))
        return true;
    }
    return false;
  };
  const int removed = platform::RemoveAtomicWriteLeftovers(folder, ours, &config_);
  if (removed > 0) WriteDebugLog(Format("Removed %d unfinished save files", removed));
}

// ---- savables ---------------------------------------------------------------

void CLoadSave::RegisterSavable(Savable* savable) {
  const uint64_t id = ++lastId_;
  savablesById_[id] = savable;
  idsBySavable_[savable] = id;
}

void CLoadSave::UnregisterSavable(Savable* savable) {
  auto found = idsBySavable_.find(savable);
  if (found == idsBySavable_.end()) return;
  savablesById_.erase(found->second);
  idsBySavable_.erase(found);
}

void CLoadSave::StoreAllSavables(const std::string& saveName) {
  // A save hook may delete nodes of the handler tree, its own scene among
  // them (a player switch ends the UI stream): they go once every savable
  // has been asked, not under the hook that is running.
  UI::DeletionHold hold;
  // Walks by id so that savables made or deleted by a call are handled:
  // later ones are asked too, deleted ones are not.
  for (auto it = savablesById_.begin(); it != savablesById_.end();) {
    const uint64_t id = it->first;
    it->second->OnSave(saveName);
    it = savablesById_.upper_bound(id);
  }
}

// ---- save and load ------------------------------------------------------------

bool CLoadSave::Fail(std::string error) {
  lastError_ = std::move(error);
  WriteDebugLog(lastError_);
  return false;
}

std::string CLoadSave::GameTitle() const { return host_.gameTitle ? host_.gameTitle() : std::string(); }

SaveHeader CLoadSave::FillSaveHeader(bool asAutosave) const {
  SaveHeader header;
  const std::string title = GameTitle();
  const std::string user = platform::Utf8ToCp1252(platform::UserName());
  header.gameName = platform::Cp1252ToUtf16(title);
  header.saveName = platform::Cp1252ToUtf16(Format("%s's game", user.c_str()));
  header.levelName = platform::Cp1252ToUtf16(host_.levelName ? host_.levelName() : std::string());
  if (host_.captureViewport) {
    if (std::optional<CapturedImage> capture = host_.captureViewport())
      header.thumbnail = Thumbnail::FromCapture(*capture);
  }
  header.title = title;
  if (host_.fileVersion) {
    const std::array<uint16_t, 4> version = host_.fileVersion();
    for (size_t i = 0; i < version.size(); ++i) header.fileVersion[i] = static_cast<int16_t>(version[i]);
  }
  header.autosaveMarker = asAutosave ? 1 : 0;
  return header;
}

bool CLoadSave::WriteWholeFile(const std::string& path, const OutputBuffer& data, const char* what) {
  const std::string_view bytes(reinterpret_cast<const char*>(data.Data()), data.Length());
  platform::WriteFailure failure;
  if (host_.writeFile ? host_.writeFile(path, bytes, failure) : platform::ReplaceFileAtomically(path, bytes, &failure))
    return true;
  // The log has always named a failed open; a write that ran out of space,
  // say, is named as what it is.
  if (failure.step == platform::WriteFailure::Step::Open)
    WriteDebugLog(Format("Could not open file '%s' for writing: %s", path.c_str(), std::strerror(failure.error)));
  else
    WriteDebugLog(Format("Could not write file '%s': %s", path.c_str(), failure.Describe().c_str()));
  return Fail(Format("%s: the file '%s' could not be written: %s", what, path.c_str(), failure.Describe().c_str()));
}

void CLoadSave::PrintWriteFailure() {
  // An autosave that fails at every scene start is said once.
  if (lastError_ == printedWriteFailure_) return;
  printedWriteFailure_ = lastError_;
  platform::PrintErrorLine(lastError_);
}

bool CLoadSave::SaveGame(const std::string& name, bool asAutosave) {
  WriteDebugLog("Attempting to save game '" + name + "'");
  if (saving_) return Fail(Format("Cannot save game '%s' while another save is being written", name.c_str()));
  if (!IsValidSaveName(name)) return Fail(Format("Save game file name '%s' is an invalid name", name.c_str()));
  BusyScope busy(saving_);

  StoreAllSavables(name);
  SaveHeader header = FillSaveHeader(asAutosave);
  OutputBuffer file("save file " + name);
  WriteSaveFile(file, header, host_.gameFlow ? *host_.gameFlow : GAMEFLOW{}, gameStore_);

  const std::string path = ResolvedSavePath(name);
  if (!WriteWholeFile(path, file, "Could not save game")) {
    PrintWriteFailure();
    return false;
  }
  gameStore_.ClearDirtyMarks();
  header_ = std::move(header);
  pictureDue_ = PictureDue{name, path,
                           std::string(reinterpret_cast<const char*>(file.Data()) + SaveHeader::kBlockSize,
                                       file.Length() - SaveHeader::kBlockSize)};
  if (!asAutosave) {
    unsavedChanges_ = false;
    if (host_.proceedWithPendingAction) host_.proceedWithPendingAction();
  }
  return true;
}

bool CLoadSave::LoadGame(const std::string& name, bool* wasAutosave) {
  WriteDebugLog("Attempting to load game '" + name + "'");
  if (saving_ || loading_)
    return Fail(Format("Cannot load game '%s' while another save or load is running", name.c_str()));
  if (!IsValidSaveName(name)) return Fail(Format("Load game file name '%s' is an invalid name", name.c_str()));

  const std::string path = ResolvedSavePath(name);
  if (!platform::IsRegularFile(path)) {
    WriteDebugLog("Failed to read saved game header");
    return Fail(Format("Saved game '%s' does not exist (%s)", name.c_str(), path.c_str()));
  }
  std::string bytes;
  SaveFile file;
  std::string problem;
  if (!ReadSaveOrAtticFile(path, bytes, problem) || !ReadSaveFile(bytes, GameTitle(), file, problem))
    return Fail(Format("Saved game is corrupted: %s: %s", path.c_str(), problem.c_str()));

  // Every savable's chunk is read once without changing anything: a load
  // that would fail part-way must not tear down the running game first.
  for (const auto& [id, savable] : savablesById_)
    if (!savable->CheckChunk(file.chunks, problem))
      return Fail(Format("Saved game is corrupted: %s: %s", path.c_str(), problem.c_str()));

  // Everything is known to be whole: from here on the running game is replaced.
  if (wasAutosave) *wasAutosave = file.header.IsAutosave();
  if (host_.clearForLoad) host_.clearForLoad();
  header_ = std::move(file.header);
  gameStore_.Swap(file.chunks);
  loadingName_ = name;
  BusyScope busy(loading_);
  if (GAMEFLOW* flow = host_.gameFlow) {
    // The focus is the window's, not the saved game's: a saved one could
    // leave the running game waiting for a focus change that never comes.
    const int32_t focus = flow->focus, returnState = flow->returnState;
    *flow = file.gameFlow;
    flow->focus = focus;
    flow->returnState = returnState;
    flow->MinGameState = GAMEFLOW::MAIN;
    flow->lastState = kLastStateAfterLoad;
    flow->previousTick = flow->currentTick = static_cast<uint32_t>(GetEngineTime());
  }
  if (host_.resetRootTime) host_.resetRootTime();

  for (auto it = savablesById_.begin(); it != savablesById_.end();) {
    const uint64_t id = it->first;
    it->second->OnLoad();
    it = savablesById_.upper_bound(id);
  }
  if (host_.startRequestedScenes) host_.startRequestedScenes();
  unsavedChanges_ = false;
  WriteDebugLog(Format("Loaded game '%s': %zu chunks", name.c_str(), gameStore_.Size()));
  return true;
}

// ---- frame steps ----------------------------------------------------------------

void CLoadSave::RequestLoad(const std::string& name) {
  pendingName_ = name;
  loadRequested_ = true;
}

void CLoadSave::ProcessPendingLoad() {
  if (!loadRequested_) return;
  loadRequested_ = false;
  savingAllowed_ = true;
  const std::string name = pendingName_;
  if (!platform::EqualsIgnoringAsciiCase(name, kNewGameName)) {
    bool wasAutosave = false;
    if (LoadGame(name, &wasAutosave)) {
      if (!wasAutosave) currentSaveName_ = name;
    } else {
      ReportWarning("CLoadSave::LoadGame", lastError_);
    }
  } else {
    if (host_.startNewGame) host_.startNewGame();
    currentSaveName_ = pendingName_;  // the default name by now
  }
  pendingName_.clear();
  if (host_.closeLoadDialog) host_.closeLoadDialog();
}

void CLoadSave::DoAutoSave() {
  if (!autosavePending_ || !savingAllowed_ || !autoSaveEnabled_) return;
  const bool flag = host_.flagIsSet && host_.flagIsSet(config_.savePromptFlag);
  if (flag != config_.savePromptFlagState) return;
  autosavePending_ = false;
  if (!SaveGame(config_.autoSaveName, true))
    WriteDebugLog(Format("Could not save autosave %s: %s", config_.autoSaveName.c_str(), lastError_.c_str()));
  pictureDue_.reset();  // made after the frame was drawn: its picture is this frame's
}

void CLoadSave::RetakePictureOfLastSave() {
  if (!pictureDue_) return;
  const PictureDue due = std::move(*pictureDue_);
  pictureDue_.reset();
  if (!host_.captureViewport) return;
  const std::optional<CapturedImage> capture = host_.captureViewport();
  if (!capture) return;
  SaveHeader header = header_;
  header.thumbnail = Thumbnail::FromCapture(*capture);
  OutputBuffer file("save file " + due.name);
  header.Write(file);
  file.AppendBytes(due.afterHeader.data(), static_cast<uint32_t>(due.afterHeader.size()));
  // The file keeps the picture it has when it cannot be written again.
  if (!WriteWholeFile(due.path, file, "Could not retake the picture of the saved game")) return;
  header_ = std::move(header);
}

void CLoadSave::ResetSaveName() {
  pendingName_ = currentSaveName_ = config_.defaultSaveName;
  if (host_.showSaveName) host_.showSaveName(config_.defaultSaveName);
  gameStore_.Clear();
}

void CLoadSave::NoteSceneStarted() {
  unsavedChanges_ = true;
  autosavePending_ = true;
}

// ---- save files -------------------------------------------------------------------

std::string CLoadSave::MakeSavePath(std::string_view name, std::string_view extension) const {
  std::string path = host_.savedGamesFolder ? host_.savedGamesFolder() : std::string();
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += name;
  if (!extension.empty()) {
    if (extension.front() != '.') path += '.';
    path += extension;
  }
  return path;
}

std::string CLoadSave::ResolvedSavePath(std::string_view name) const {
  return platform::ResolvePath(MakeSavePath(name, config_.saveExtension));
}

bool CLoadSave::IsValidSaveName(std::string_view name) const {
  if (name.find_first_of("<>:*?\"/\\|") != std::string_view::npos) return false;
  // Control characters (a NUL would cut the path short) never name a file.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  if (platform::EqualsIgnoringAsciiCase(name, kNewGameName)) return false;
  return MakeSavePath(name, config_.saveExtension).size() < kMaxPathLength;
}

bool CLoadSave::SaveExists(const std::string& name) const {
  return IsValidSaveName(name) && platform::IsReadableFile(ResolvedSavePath(name));
}

bool CLoadSave::DeleteSave(const std::string& name) {
  if (!IsValidSaveName(name)) return false;
  const std::string path = ResolvedSavePath(name);
  return platform::IsRegularFile(path) && std::remove(path.c_str()) == 0;
}

bool CLoadSave::RenameSave(const std::string& oldName, const std::string& newName) {
  if (!IsValidSaveName(oldName) || !IsValidSaveName(newName)) return false;
  const std::string from = ResolvedSavePath(oldName);
  if (!platform::IsRegularFile(from)) return false;
  const std::string to = MakeSavePath(newName, config_.saveExtension);
  if (to == from) return true;
  // Another file that matches the new name ignoring case is another save;
  // the old file itself is not (a rename that only changes case).
  const std::string existing = platform::ResolvePath(to);
  if (existing != from && PathExists(existing)) return false;
  return platform::RenameWithoutReplace(from, to);
}

bool CLoadSave::SetAutoSaveName(const std::string& name) {
  if (!IsValidSaveName(name)) return false;
  config_.autoSaveName = name;
  return true;
}

std::optional<SaveHeader> CLoadSave::ReadSaveHeader(const std::string& name) const {
  if (!IsValidSaveName(name)) return std::nullopt;
  const std::string path = ResolvedSavePath(name);
  if (!platform::IsRegularFile(path)) return std::nullopt;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::string block(SaveHeader::kBlockSize, '\0');
  block.resize(std::fread(block.data(), 1, block.size(), file));
  std::fclose(file);
  SaveHeader header;
  std::string problem;
  if (!ReadSaveHeaderBlock(block, GameTitle(), header, problem)) return std::nullopt;
  return header;
}

// ---- pictures -----------------------------------------------------------------------

bool CLoadSave::SavePicture(const std::string& name, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!host_.captureViewport || !host_.encodePng) return false;
  const std::optional<CapturedImage> capture = host_.captureViewport();
  if (!capture || !capture->IsWhole()) return false;
  if (right <= left || bottom <= top) return false;
  // Only the part inside the viewport is kept.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, capture->width);
  bottom = std::min(bottom, capture->height);
  const int64_t width = int64_t(right) - left, height = int64_t(bottom) - top;
  if (width <= 0 || height <= 0) return false;

  CapturedImage picture;
  picture.width = static_cast<int32_t>(width);
  picture.height = static_cast<int32_t>(height);
  picture.pixels.resize(size_t(width * height * 4));
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* from = capture->pixels.data() + size_t(((top + y) * capture->width + left) * 4);
    uint8_t* to = picture.pixels.data() + size_t(y * width * 4);
    for (int64_t x = 0; x < width; ++x, from += 4, to += 4) {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
      to[3] = 0xFF;  // the screen has no transparency
    }
  }
  const std::optional<std::string> png = host_.encodePng(picture);
  if (!png || png->size() > UINT32_MAX - Cif::kFileHeaderSize) return false;

  auto chunk = std::make_unique<OutputBuffer>("Saving picture " + name);
  *chunk << Cif::kPictureKind << static_cast<uint32_t>(width) << static_cast<uint32_t>(height) << uint32_t(1)
         << static_cast<uint32_t>(png->size());
  chunk->AppendBytes(png->data(), static_cast<uint32_t>(png->size()));
  gameStore_.SetChunk(std::move(chunk), name);
  return true;
}

std::vector<std::string> CLoadSave::GetSavedPictureNames() const {
  std::vector<std::string> names;
  const std::string_view suffix = kPictureSuffix;
  for (const std::string& key : gameStore_.Keys())
    if (key.size() >= suffix.size() &&
        platform::EqualsIgnoringAsciiCase(std::string_view(key).substr(key.size() - suffix.size()), suffix))
      names.push_back(key);
  return names;
}

// ---- attic ----------------------------------------------------------------------------

std::string CLoadSave::AtticPath() const {
  return MakeSavePath(config_.atticSaveName, "") + "." + config_.atticExtension;
}

void CLoadSave::LoadAtticFile() {
  attic_.Clear();
  const std::string path = platform::ResolvePath(AtticPath());
  if (!PathExists(path)) return;  // no attic yet
  std::string bytes;
  std::string problem;
  if (ReadSaveOrAtticFile(path, bytes, problem) && attic_.ReadChunkList(bytes, problem)) return;
  // Still fatal, but only once: the damaged file is put aside, where the
  // player can find it, so that the next start begins with an empty attic.
  const std::string aside = path + kDamagedSuffix;
  std::string where;
  if (std::rename(path.c_str(), aside.c_str()) == 0) where = Format("it was moved to '%s'", aside.c_str());
  else where = Format("it could not be moved to '%s': %s", aside.c_str(), std::strerror(errno));
  FatalError("CLoadSave::LoadAtticFile",
             Format("Attic file is corrupted: %s: %s; %s", path.c_str(), problem.c_str(), where.c_str()));
}

bool CLoadSave::WriteAtticFile() {
  OutputBuffer file("attic file");
  attic_.AppendChunkList(file);
  const std::string path = platform::ResolvePath(AtticPath());
  if (!WriteWholeFile(path, file, "Could not save attic")) return false;
  attic_.ClearDirtyMarks();
  return true;
}
