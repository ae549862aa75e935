/*
 * Keeps the declared flags in a map sorted by upper-cased name and serves them to direct callers,
 * to UI actions and to the save store. Load must run first, because the setters and a restored
 * save change existing entries and add none. Saving writes the names of the set flags; loading
 * clears the whole table and sets those names again.
 */
#include "state/engine_flags.h"

#include <memory>
#include <utility>

#include "base/errors.h"
#include "base/mem_iterator.h"
#include "base/names.h"
#include "base/output_buffer.h"
#include "save/savable_chunk_store.h"
#include "state/declared_names.h"

EngineFlags::EngineFlags(CLoadSave* loadSave, ActionSender sendAction)
    : Savable(loadSave), sendAction_(std::move(sendAction)) {}

EngineFlags::~EngineFlags() = default;

void EngineFlags::Load(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!IsProperlyTagged(name, kTag))
      FatalError("EngineFlags::Load", Format("Flags entry %s is not properly tagged", name.c_str()));
    // A repeated name is ignored by emplace, so the existing entry keeps its value.
    flags_.emplace(MakeUpperCopy(name), false);
  }
}

bool EngineFlags::Exists(const std::string& name) const { return flags_.count(MakeUpperCopy(name)) != 0; }

void EngineFlags::SetFlag(const std::string& name, bool value) {
  auto found = flags_.find(MakeUpperCopy(name));
  if (found == flags_.end()) {
    ReportWarning(Format("Attempted to set flag \"%s\" but it does not exist.", name.c_str()));
    return;
  }
  found->second = value;
}

bool EngineFlags::GetFlag(const std::string& name) const {
  auto found = flags_.find(MakeUpperCopy(name));
  if (found == flags_.end()) {
    ReportWarning(Format("Flag \"%s\" referenced but does not exist.", name.c_str()));
    return false;
  }
  return found->second;
}

void EngineFlags::ClearAll() {
  for (auto& entry : flags_) entry.second = false;
}

void EngineFlags::OnSave(const std::string&) {
  SavableChunkStore* store = Store();
  if (!store) return;
  auto chunk = std::make_unique<OutputBuffer>(kChunkName);
  // The count goes before the names, so the set flags are counted in a first pass.
  int32_t set = 0;
  for (const auto& entry : flags_) set += entry.second ? 1 : 0;
  *chunk << set;
  for (const auto& [name, value] : flags_)
    if (value) *chunk << name;
  store->SetChunk(std::move(chunk), kChunkName);
}

namespace {

std::vector<std::string> ReadSavedFlags(MemIterator& in) {
  // Each record is at least a string's length.
  const int32_t count = ReadRecordCount(in, 4);
  std::vector<std::string> names(static_cast<size_t>(count));
  for (std::string& name : names) in >> name;
  return names;
}

}  // namespace

bool EngineFlags::CheckChunk(SavableChunkStore& store, std::string& problem) const {
  // Runs the same parser as OnLoad and drops the result, so a chunk is tested without touching the
  // flags.
  return CheckChunkReads(store, kChunkName, problem, [](MemIterator& in) { ReadSavedFlags(in); });
}

void EngineFlags::OnLoad() {
  SavableChunkStore* store = Store();
  OutputBuffer* chunk = store ? store->GetChunk(kChunkName) : nullptr;
  if (!chunk) return;
  MemIterator in(*chunk, kChunkName);
  // The whole chunk is read before anything is cleared, so a read that fails leaves the current
  // flags as they were.
  const std::vector<std::string> names = ReadSavedFlags(in);
  ClearAll();
  for (const std::string& name : names) {
    // Saved names are map keys and already upper-cased, so they are looked up as they are.
    auto found = flags_.find(name);
    if (found != flags_.end()) found->second = true;
    else ReportWarning("EngineFlags::Load", Format("Saved flag %s not found in flag list. Skipping it.", name.c_str()));
  }
}

bool EngineFlags::TakeAction(const UI::ActionContext& context) {
  const std::string& name = context.GetText();
  switch (context.GetType()) {
    case UI::Action::Enable:
      SetFlag(name, true);
      return true;
    case UI::Action::Disable:
      SetFlag(name, false);
      return true;
    case UI::Action::ToggleDisabled:
      // For an unknown name both calls warn: the read gives false, then the set is refused.
      SetFlag(name, !GetFlag(name));
      return true;
    case UI::Action::GetValue: {
      const double value = GetFlag(name) ? 1.0 : 0.0;
      // An unknown flag is still answered, with 0.0, and the action counts as taken even without a
      // sender function.
      if (sendAction_) sendAction_(UI::Action::SetValue, context.GetSender(), value);
      return true;
    }
    default:
      return false;
  }
}
