/*
 * Holds named strings in a sorted map whose keys come only from Load; the other methods change
 * values but add or remove no entry. Callers' names are upper-cased before each lookup, so their
 * case does not matter. Saving writes a count and then name and value pairs, and one reader serves
 * both the check before a load and the load itself.
 */
#include "state/str_table.h"

#include <memory>
#include <utility>

#include "base/errors.h"
#include "base/mem_iterator.h"
#include "base/names.h"
#include "base/output_buffer.h"
#include "save/savable_chunk_store.h"
#include "state/declared_names.h"

CStrTable::CStrTable(CLoadSave* loadSave) : Savable(loadSave) {}

CStrTable::~CStrTable() = default;

void CStrTable::Load(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // The tag is tested before upper-casing, so "Name_ST" becomes the key "NAME_ST" while
    // "name_st" is fatal.
    if (!IsProperlyTagged(name, kTag))
      FatalError("CStrTable::Load", Format("StrTable entry %s is not properly tagged", name.c_str()));
    // A name declared again keeps the entry and value it already has.
    values_.emplace(MakeUpperCopy(name), std::string());
  }
}

bool CStrTable::Exists(const std::string& name) const { return values_.count(MakeUpperCopy(name)) != 0; }

void CStrTable::SetValue(const std::string& value, const std::string& name) {
  auto found = values_.find(MakeUpperCopy(name));
  if (found == values_.end())
    FatalError("CStrTable::SetValue", Format("Tried to set StrTable index %s, which does not exist", name.c_str()));
  // Reached only with a valid iterator, which relies on FatalError not returning.
  found->second = value;
}

const std::string& CStrTable::GetValue(const std::string& name) const {
  auto found = values_.find(MakeUpperCopy(name));
  if (found == values_.end())
    FatalError("CStrTable::GetValue", Format("Tried to get StrTable index %s, which does not exist", name.c_str()));
  return found->second;
}

void CStrTable::ResetAll() {
  for (auto& entry : values_) entry.second.clear();
}

void CStrTable::OnSave(const std::string&) {
  SavableChunkStore* store = Store();
  if (!store) return;
  auto chunk = std::make_unique<OutputBuffer>(kChunkName);
  *chunk << static_cast<int32_t>(values_.size());
  for (const auto& [name, value] : values_) *chunk << name << value;
  store->SetChunk(std::move(chunk), kChunkName);
}

namespace {

std::vector<std::pair<std::string, std::string>> ReadSavedStrings(MemIterator& in) {
  // A record is at least two strings' lengths.
  const int32_t count = ReadRecordCount(in, 4 + 4);
  // The count must have been validated by now: a negative one cast to size_t would ask for an
  // enormous vector.
  std::vector<std::pair<std::string, std::string>> records(static_cast<size_t>(count));
  for (auto& [name, value] : records) in >> name >> value;
  return records;
}

}  // namespace

bool CStrTable::CheckChunk(SavableChunkStore& store, std::string& problem) const {
  // The strings read are dropped; only whether the reading succeeds matters, and the table is not
  // touched.
  return CheckChunkReads(store, kChunkName, problem, [](MemIterator& in) { ReadSavedStrings(in); });
}

void CStrTable::OnLoad() {
  SavableChunkStore* store = Store();
  OutputBuffer* chunk = store ? store->GetChunk(kChunkName) : nullptr;
  if (!chunk) return;
  MemIterator in(*chunk, kChunkName);
  // Read in full before the reset, so a damaged chunk fails while the current strings are still
  // there. After the reset, declared names the chunk lacks stay "".
  std::vector<std::pair<std::string, std::string>> records = ReadSavedStrings(in);
  ResetAll();
  for (auto& [name, value] : records) {
    // No upper-casing here, since OnSave wrote the keys as the map holds them.
    auto found = values_.find(name);
    if (found != values_.end()) found->second = std::move(value);
    else ReportWarning("CStrTable::OnLoad", Format("Saved str %s not found in StrTable list. Skipping it.", name.c_str()));
  }
}

bool CStrTable::TakeAction(const UI::ActionContext& context) {
  if (context.GetType() != UI::Action::SetValue) return false;
  SetValue(Format("%.14g", context.GetValue()), context.GetText());
  return true;
}
