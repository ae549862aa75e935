#pragma once
// The base of every engine object that keeps a chunk of saved state. A
// savable registers itself with the save/load manager it is given when it is
// made (none: it is never asked), and is asked, in the order of creation, to
// store its chunk before a save and to read it back after a load. A savable
// that outlives its manager is forgotten by it and sees no manager from then on.

#include <functional>
#include <string>

class CLoadSave;
class MemIterator;
class SavableChunkStore;

class Savable {
 public:
  // Registers with `manager`; null: not registered.
  explicit Savable(CLoadSave* manager);
  virtual ~Savable();
  Savable(const Savable&) = delete;
  Savable& operator=(const Savable&) = delete;

  // Stores this object's chunk. The name is the save's; it is empty when the
  // exit query only asks whether anything changed.
  virtual void OnSave(const std::string& saveName) = 0;
  // Reads this object's chunk back after a load replaced the store.
  virtual void OnLoad() = 0;
  // Reads this object's chunk in `store`, a loaded save's store that is not
  // yet the game's, changing nothing. False, with `problem` saying why, when
  // the chunk is malformed: the load is then refused before the running game
  // is touched. Without a chunk of its own a savable has nothing to check.
  virtual bool CheckChunk(SavableChunkStore& store, std::string& problem) const;

  // The manager this savable is registered with; null when it was given none
  // or the manager has gone.
  CLoadSave* Manager() const { return manager_; }
  // The store this savable writes into and reads from: its manager's game
  // store, or null without a manager.
  SavableChunkStore* Store() const;

 protected:
  // Runs `read` over the chunk `key` of `store` (nothing when there is none)
  // with a checking cursor. False with the reason when the chunk is short or
  // `read` throws MemIterator::ShortData of its own.
  static bool CheckChunkReads(SavableChunkStore& store, const std::string& key, std::string& problem,
                              const std::function<void(MemIterator&)>& read);

 private:
  friend class CLoadSave;
  CLoadSave* manager_;
};
