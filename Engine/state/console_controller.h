#pragma once
// The debug console's watch dialog: the game's panel "WatchDialog", in which
// every watch of the running scenes shows one line, a control "Watch<id>" of
// the kind "Watcher" that the panel's createObject makes. Ids are the lowest
// free ones from 0; a deleted watch's id is given out again.
//
//   int32_t id = console.AddWatch();          // "Watch0" made in the dialog
//   console.SetWatchText(id, "oil: 7");
//   console.DeleteWatch(id);                  // "Watch0" destroyed, 0 free again
//
// The UI manager may delete every panel (a UI reset): ForgetLines then, and
// once the UI scene has built its panels again, RestoreWatches makes the
// lines that went with them and shows the dialog again when it was shown.
// Watches added in between (by the UI scene itself) made theirs already.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace UI {
class ManagerImpl;
}

class ConsoleController {
 public:
  static constexpr const char* kDialog = "WatchDialog";
  static constexpr const char* kWatcherKind = "Watcher";

  // The dialog and its lines are reached through `ui`, which must outlive
  // the console's last call.
  explicit ConsoleController(UI::ManagerImpl& ui) : ui_(ui) {}

  bool IsWatchDialogShown() const { return shown_; }
  void ShowWatchDialog();
  void HideWatchDialog();

  // A new watch with the lowest id not in use; its line is made, empty.
  int32_t AddWatch();
  // An id not in use is fatal: the scenes only use the ids they were given.
  void SetWatchText(int32_t id, const std::string& text);
  void DeleteWatch(int32_t id);
  // Every panel was deleted, and every watch's line with them.
  void ForgetLines() { lines_.clear(); }
  // The lines that went made again, and the dialog shown when it was.
  void RestoreWatches();

  // The ids in use, ascending.
  const std::vector<int32_t>& WatchIds() const { return ids_; }
  // "Watch<id>".
  static std::string WatchName(int32_t id);

 private:
  bool InUse(int32_t id) const;
  void MakeLine(int32_t id);

  UI::ManagerImpl& ui_;
  bool shown_ = false;
  std::vector<int32_t> ids_;
  std::set<int32_t> lines_;  // the ids whose line the UI has
};
