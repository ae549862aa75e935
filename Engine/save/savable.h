#pragma once
// The base of every engine object that keeps a chunk of saved state. A
// savable registers itself with the save/load manager when it is made, and is
// asked, in the order of creation, to store its chunk before a save and to
// read it back after a load.

#include <string>

class SavableChunkStore;

class Savable {
 public:
  Savable();
  virtual ~Savable();
  Savable(const Savable&) = delete;
  Savable& operator=(const Savable&) = delete;

  // Stores this object's chunk. The name is the save's; it is empty when the
  // exit query only asks whether anything changed.
  virtual void OnSave(const std::string& saveName) = 0;
  // Reads this object's chunk back after a load replaced the store.
  virtual void OnLoad() = 0;

  // The store that savables write into and read from: the manager's game
  // store, or null while no manager exists.
  static SavableChunkStore* Store();
};
