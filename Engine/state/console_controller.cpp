/*
 * Tracks the watches in use and mirrors them as controls in the watch dialog through the UI
 * manager. ids_ holds the watches themselves and survives a UI reset; lines_ holds the ids whose
 * control was made, so RestoreWatches can make just the others.
 */
#include "state/console_controller.h"

#include <algorithm>

#include "base/errors.h"
#include "qvui/manager/manager_impl.h"

std::string ConsoleController::WatchName(int32_t id) { return Format("Watch%i", id); }

void ConsoleController::ShowWatchDialog() {
  ui_.TakeAction(UI::Action::Show, kDialog, 0.0);
  shown_ = true;
}

void ConsoleController::HideWatchDialog() {
  ui_.TakeAction(UI::Action::Hide, kDialog, 0.0);
  shown_ = false;
}

bool ConsoleController::InUse(int32_t id) const { return std::binary_search(ids_.begin(), ids_.end(), id); }

int32_t ConsoleController::AddWatch() {
  // The ids are ascending and distinct: the first gap is the lowest free id.
  int32_t id = 0;
  while (static_cast<size_t>(id) < ids_.size() && ids_[static_cast<size_t>(id)] == id) ++id;
  // With 0, 1 and 3 in use the scan stops at 2, since index 2 holds 3. Inserting at lower_bound
  // keeps the order that InUse's binary search needs.
  ids_.insert(std::lower_bound(ids_.begin(), ids_.end(), id), id);
  MakeLine(id);
  return id;
}

void ConsoleController::MakeLine(int32_t id) {
  ui_.CreateObject(WatchName(id).c_str(), kWatcherKind, kDialog, "", false);
  lines_.insert(id);
}

void ConsoleController::SetWatchText(int32_t id, const std::string& text) {
  if (!InUse(id))
    FatalError("ConsoleController::SetWatchText",
               Format("Tried to set watch %i to \"%s\" but %i does not exist", id, text.c_str(), id));
  ui_.TakeAction(UI::Action::SetText, WatchName(id).c_str(), text.c_str());
}

void ConsoleController::DeleteWatch(int32_t id) {
  if (!InUse(id))
    FatalError("ConsoleController::DeleteWatch", Format("Tried to delete watch %i it does not exist", id));
  ui_.DestroyObject(WatchName(id).c_str());
  // InUse has passed, so lower_bound points at id itself and not at a neighbour or the end.
  ids_.erase(std::lower_bound(ids_.begin(), ids_.end(), id));
  lines_.erase(id);
}

void ConsoleController::RestoreWatches() {
  for (int32_t id : ids_)
    if (!lines_.count(id)) MakeLine(id);
  if (shown_) ShowWatchDialog();
}
