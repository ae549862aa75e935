/*
 * Writes the looping sounds of the scene channels into a save chunk and starts them again at a
 * load. Saving turns channel records into a count followed by that many loop records. Checking and
 * loading share one reader, so both apply the same limits to the stored bytes.
 */
#include "sound/looping_sounds.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/errors.h"
#include "base/mem_iterator.h"
#include "base/output_buffer.h"
#include "save/savable_chunk_store.h"
#include "sound/sound.h"

LoopingSounds::LoopingSounds(CLoadSave* loadSave, CSound& sound) : Savable(loadSave), sound_(sound) {}

void LoopingSounds::OnSave(const std::string&) {
  SavableChunkStore* store = Store();
  if (!store) return;
  std::vector<Loop> loops;
  for (int channel = 0; channel < CSound::kSceneChannels; ++channel) {
    const ChannelRecord& record = sound_.Record(channel);
    // Playing, or held while the scenes are paused (a save from the menu).
    const bool sounding =
        record.state == kChannelLoaded || (record.state == kChannelStopped && sound_.IsChannelSuspended(channel));
    // A stopped channel counts only while it is suspended; one stopped for good is left out.
    if (record.playOnce != 0 || !sounding || record.name.empty()) continue;
    // Clamping first keeps the percent within the 0 to 100 that ReadLoops accepts; a linear volume
    // of 0.8 is stored as 80.
    const auto percent = static_cast<int16_t>(std::lround(std::clamp(record.linear[0], 0.0f, 1.0f) * 100.0f));
    loops.push_back({static_cast<int16_t>(channel), record.name, record.group, percent});
  }
  // Written even when nothing loops: the count is then 0 and a load starts nothing.
  auto chunk = std::make_unique<OutputBuffer>(kChunkName);
  *chunk << static_cast<int32_t>(loops.size());
  for (const Loop& loop : loops) *chunk << loop.channel << loop.name << loop.group << loop.volumePercent;
  store->SetChunk(std::move(chunk), kChunkName);
}

std::vector<LoopingSounds::Loop> LoopingSounds::ReadLoops(MemIterator& in) {
  // A record is at least its channel, the name's length, group and volume.
  const int32_t count = ReadRecordCount(in, 2 + 4 + 2 + 2);
  std::vector<Loop> loops(static_cast<size_t>(count));
  for (Loop& loop : loops) {
    in >> loop.channel >> loop.name >> loop.group >> loop.volumePercent;
    if (loop.channel < 0 || loop.channel >= CSound::kSceneChannels || loop.group < CSound::kVoice ||
        loop.group > CSound::kDefault || loop.volumePercent < 0 || loop.volumePercent > 100 || loop.name.empty())
      in.FailShort("LoopingSounds::Read",
                   Format("Saved looping sound '%s' on channel %d (group %d, volume %d) is out of range",
                          loop.name.c_str(), loop.channel, loop.group, loop.volumePercent));
  }
  return loops;
}

bool LoopingSounds::CheckChunk(SavableChunkStore& store, std::string& problem) const {
  // Runs the reader only for its failures: the loops are dropped and no channel is touched.
  return CheckChunkReads(store, kChunkName, problem, [](MemIterator& in) { ReadLoops(in); });
}

void LoopingSounds::OnLoad() {
  SavableChunkStore* store = Store();
  OutputBuffer* chunk = store ? store->GetChunk(kChunkName) : nullptr;
  if (!chunk) return;  // a save made before loops were kept
  MemIterator in(*chunk, kChunkName);
  // ReadLoops goes through the whole chunk before the first sound starts. The 0 passed for
  // play-once makes each sound loop again.
  for (const Loop& loop : ReadLoops(in))
    sound_.LoadAndPlay(loop.name, loop.channel, loop.group, 0, loop.volumePercent, nullptr);
}
