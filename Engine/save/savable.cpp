/*
 * Ties a savable's lifetime to its manager's list: construction registers it, destruction
 * unregisters it, and without a manager both steps are skipped.
 */
#include "save/savable.h"

#include "base/mem_iterator.h"
#include "save/load_save.h"
#include "save/savable_chunk_store.h"

Savable::Savable(CLoadSave* manager) : manager_(manager) {
  if (manager_) manager_->RegisterSavable(this);
}

Savable::~Savable() {
  if (manager_) manager_->UnregisterSavable(this);
}

SavableChunkStore* Savable::Store() const { return manager_ ? &manager_->GameStore() : nullptr; }

bool Savable::CheckChunk(SavableChunkStore&, std::string&) const { return true; }

bool Savable::CheckChunkReads(SavableChunkStore& store, const std::string& key, std::string& problem,
                              const std::function<void(MemIterator&)>& read) {
  const OutputBuffer* chunk = store.GetChunk(key);
  if (!chunk) return true;
  MemIterator in(*chunk, key);
  // Makes short data throw ShortData, which the catch below turns into a reason and false; other
  // exceptions pass on to the caller.
  in.SetChecking(true);
  try {
    read(in);
  } catch (const MemIterator::ShortData& e) {
    problem = e.what();
    return false;
  }
  return true;
}
