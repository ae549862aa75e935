#pragma once
// Named chunks of saved state: the game store (the content of a save file)
// and the attic store (state that outlives one game). Keys are upper-cased
// and cut to the 63 characters a chunk list can hold, so a key reads back the
// same before and after a save. A dirty mark per key tells whether the store
// changed since it was last written or read.
//
// The store is also the archive's source for the "LOADSAVE" pseudo-tree.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/cif.h"
#include "base/output_buffer.h"

class SavableChunkStore : public Cif::ChunkSource {
 public:
  // The longest key a chunk list keeps (its 64-byte field ends with a NUL).
  static constexpr size_t kMaxKeyLength = OutputBuffer::kKeyFieldSize - 1;

  SavableChunkStore() = default;
  virtual ~SavableChunkStore() = default;
  SavableChunkStore(const SavableChunkStore&) = delete;
  SavableChunkStore& operator=(const SavableChunkStore&) = delete;

  // Stores `buffer` under `key`; a null buffer removes the key. A new key, or
  // bytes that differ from the stored ones, mark the key dirty; the same bytes
  // again leave its mark as it was.
  void SetChunk(std::unique_ptr<OutputBuffer> buffer, std::string_view key);
  void RemoveChunk(std::string_view key);
  // The chunk under the key, or null.
  OutputBuffer* GetChunk(const std::string& key) override;

  // True when a key is marked dirty or a chunk was removed since the store
  // was last written or read.
  bool IsDirty() const;
  void ClearDirtyMarks();
  // Empties the store; nothing is left dirty.
  void Clear();
  // The keys in ascending order.
  std::vector<std::string> Keys() const;
  size_t Size() const { return chunks_.size(); }
  void Swap(SavableChunkStore& other) noexcept;

  // The chunk list: a signed 32-bit count, then per chunk in key order the
  // 64-byte key field, a signed 32-bit byte count and the bytes.
  void AppendChunkList(OutputBuffer& out) const;
  // Replaces the content with the chunk list that fills `bytes` exactly; the
  // result is clean. On a malformed list the store is left as it was and
  // `error` says what is wrong.
  bool ReadChunkList(std::string_view bytes, std::string& error);

  // The key as the store keeps it: upper-cased and cut to kMaxKeyLength.
  static std::string StoredKey(std::string_view key);

 private:
  std::map<std::string, std::unique_ptr<OutputBuffer>> chunks_;
  std::map<std::string, bool> dirty_;
  bool removedSinceClean_ = false;
};
