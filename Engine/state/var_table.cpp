/*
 * Keeps named numbers in a sorted map and tells interested senders when one changes. Names are
 * upper-cased on the way in, so the lookups behind setting, getting and watching ignore case,
 * while Exists does not. Actions from controls arrive in TakeAction, which starts or ends a watch
 * or sets a value; each set stores first and then sends to the watchers. Saving writes the whole
 * map as one chunk, and loading reads that chunk completely before it replaces any value.
 */
#include "state/var_table.h"

#include <memory>
#include <utility>

#include "base/errors.h"
#include "base/mem_iterator.h"
#include "base/names.h"
#include "base/output_buffer.h"
#include "platform/os/text.h"
#include "save/savable_chunk_store.h"
#include "state/declared_names.h"

CVarTable::CVarTable(CLoadSave* loadSave, ActionSender sendAction)
    : Savable(loadSave), sendAction_(std::move(sendAction)) {}

CVarTable::~CVarTable() = default;

// The tag is checked on the name as written, before upper-casing. Names that differ only in case
// share one entry, and emplace leaves an entry that already exists alone, so a repeated name does
// not reset its value.
void CVarTable::Load(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!IsProperlyTagged(name, kTag))
      FatalError("CVarTable::Load", Format("VarTable entry %s is not properly tagged", name.c_str()));
    values_.emplace(MakeUpperCopy(name), 0.0);
  }
}

bool CVarTable::Exists(const std::string& name) const { return values_.count(name) != 0; }

void CVarTable::SetValue(double value, const std::string& name) {
  const std::string key = MakeUpperCopy(name);
  auto found = values_.find(key);
  if (found == values_.end())
    FatalError("CVarTable::SetValue", Format("Tried to set VarTable index %s, which does not exist", name.c_str()));
  found->second = value;
  // Comes after the store, because NotifyWatchers sends whatever the map holds at that moment.
  NotifyWatchers(key);
}

double CVarTable::GetValue(const std::string& name) const {
  auto found = values_.find(MakeUpperCopy(name));
  if (found == values_.end())
    FatalError("CVarTable::GetValue", Format("Tried to get VarTable index %s, which does not exist", name.c_str()));
  return found->second;
}

void CVarTable::ResetAll() {
  for (auto& entry : values_) entry.second = 0.0;
}

void CVarTable::NotifyWatchers(const std::string& upperName) {
  if (!sendAction_) return;
  auto found = values_.find(upperName);
  if (found == values_.end()) return;
  // A control may stop watching while it is told: send from a copy.
  std::vector<std::string> senders;
  // A multimap keeps equal keys in insertion order, so the copy lists senders in the order they
  // began watching.
  for (auto [it, end] = watchers_.equal_range(upperName); it != end; ++it) senders.push_back(it->second);
  // The map's iterator stays valid while receivers run. The value is read anew for each send, so
  // if a receiver sets this variable again, the senders after it get the newer number.
  for (const std::string& sender : senders) sendAction_(UI::Action::SetValue, sender, found->second);
}

void CVarTable::NotifyAllWatchers() {
  if (!sendAction_) return;
  // The whole multimap is copied because a receiver may add or remove watches during the loop. A
  // watch removed meanwhile is therefore still sent to in this round.
  const std::multimap<std::string, std::string> watchers = watchers_;
  for (const auto& [name, sender] : watchers) {
    auto found = values_.find(name);
    if (found != values_.end()) sendAction_(UI::Action::SetValue, sender, found->second);
  }
}

void CVarTable::Watch(const std::string& name, const std::string& sender) {
  const std::string key = MakeUpperCopy(name);
  if (values_.count(key) == 0)
    FatalError("CVarTable::SetValue", Format("Tried to watch VarTable index %s, which does not exist", name.c_str()));
  bool watching = false;
  // Compares senders exactly, unlike StopWatching: "COUNTER" and "counter" can both watch one
  // variable, and one disable from either removes both.
  for (auto [it, end] = watchers_.equal_range(key); it != end; ++it) watching = watching || it->second == sender;
  if (!watching) watchers_.emplace(key, sender);
  NotifyWatchers(key);
}

void CVarTable::StopWatching(const std::string& sender) {
  std::erase_if(watchers_, [&](const auto& entry) { return platform::EqualsIgnoringAsciiCase(entry.second, sender); });
}

void CVarTable::OnSave(const std::string&) {
  SavableChunkStore* store = Store();
  if (!store) return;
  auto chunk = std::make_unique<OutputBuffer>(kChunkName);
  *chunk << static_cast<int32_t>(values_.size());
  // Map order makes the chunk depend only on names and values, not on the order of declaration.
  for (const auto& [name, value] : values_) *chunk << name << value;
  store->SetChunk(std::move(chunk), kChunkName);
}

namespace {

// The smallest record is 12 bytes: a 4-byte length with an empty name, plus an 8-byte double. That
// minimum goes to the count check before the vector is sized from the count.
std::vector<std::pair<std::string, double>> ReadSavedVars(MemIterator& in) {
  // A record is at least a string's length and a double.
  const int32_t count = ReadRecordCount(in, 4 + 8);
  std::vector<std::pair<std::string, double>> records(static_cast<size_t>(count));
  for (auto& [name, value] : records) in >> name >> value;
  return records;
}

}  // namespace

// Runs the same reader as OnLoad and drops the records, so both accept the same layout and no
// variable changes.
bool CVarTable::CheckChunk(SavableChunkStore& store, std::string& problem) const {
  return CheckChunkReads(store, kChunkName, problem, [](MemIterator& in) { ReadSavedVars(in); });
}

void CVarTable::OnLoad() {
  SavableChunkStore* store = Store();
  OutputBuffer* chunk = store ? store->GetChunk(kChunkName) : nullptr;
  if (!chunk) return;
  MemIterator in(*chunk, kChunkName);
  const std::vector<std::pair<std::string, double>> records = ReadSavedVars(in);
  // Clears only after the chunk has been read in full. Declared variables that the chunk does not
  // mention end at 0 instead of keeping their value from before the load.
  ResetAll();
  for (const auto& [name, value] : records) {
    // Looks the saved name up without upper-casing it, which works because OnSave writes the map's
    // upper-cased keys.
    auto found = values_.find(name);
    if (found != values_.end()) found->second = value;
    else ReportWarning("CVarTable::OnLoad", Format("Saved var %s not found in VarTable list. Skipping it.", name.c_str()));
  }
  NotifyAllWatchers();
}

bool CVarTable::TakeAction(const UI::ActionContext& context) {
  switch (context.GetType()) {
    case UI::Action::SetText:
      Watch(context.GetText(), context.GetSender());
      return true;
    case UI::Action::Disable:
      StopWatching(context.GetSender());
      return true;
    case UI::Action::SetValue:
      SetValue(context.GetValue(), context.GetText());
      return true;
    default:
      return false;
  }
}
