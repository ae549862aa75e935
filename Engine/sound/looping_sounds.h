#pragma once
// The sounds looping on the scene channels, kept in each save. An ambience
// that one scene starts (a wind, a sea) loops on through the scenes after
// it, and a load stops every scene sound before the saved scenes start
// again: without this, a save made in a later scene loads silent. Saved as
// the chunk "LoopingSounds"; a load plays them again, without an owner,
// before the saved scenes start, so that a scene's own sound on the same
// channel takes it over.

#include <cstdint>
#include <string>
#include <vector>

#include "save/savable.h"

class CSound;

class LoopingSounds : public Savable {
 public:
  static constexpr const char* kChunkName = "LoopingSounds";

  // Saved through `loadSave` (null: never saved); `sound` outlives this.
  LoopingSounds(CLoadSave* loadSave, CSound& sound);

  void OnSave(const std::string& saveName) override;
  void OnLoad() override;
  bool CheckChunk(SavableChunkStore& store, std::string& problem) const override;

 private:
  struct Loop {
    int16_t channel = 0;
    std::string name;
    int16_t group = 0;
    int16_t volumePercent = 0;
  };
  // The chunk's loops; a channel, group or volume out of range fails as
  // short data does, as no save was written so.
  static std::vector<Loop> ReadLoops(MemIterator& in);

  CSound& sound_;
};
