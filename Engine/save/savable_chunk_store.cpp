/*
 * Keeps chunks and their dirty marks in two maps that share one stored form of the key, so each
 * function that takes a key passes it through StoredKey first. SetChunk and RemoveChunk record
 * changes, IsDirty reports them and ClearDirtyMarks resets them without touching the chunks.
 * AppendChunkList turns the chunks into bytes; ReadChunkList fills a separate store and swaps it
 * in only once the whole list has proved well-formed.
 */
#include "save/savable_chunk_store.h"

#include "base/errors.h"
#include "base/mem_iterator.h"
#include "base/names.h"

std::string SavableChunkStore::StoredKey(std::string_view key) {
  return MakeUpperCopy(key.substr(0, std::min(key.size(), kMaxKeyLength)));
}

void SavableChunkStore::SetChunk(std::unique_ptr<OutputBuffer> buffer, std::string_view key) {
  if (!buffer) {
    RemoveChunk(key);
    return;
  }
  const std::string stored = StoredKey(key);
  auto found = chunks_.find(stored);
  if (found == chunks_.end()) {
    dirty_[stored] = true;
    chunks_.emplace(stored, std::move(buffer));
    return;
  }
  // The comparison must come before the move replaces the old buffer. The mark is only raised
  // here, so storing abc, abd and abc again leaves it set.
  if (!found->second->Equals(*buffer)) dirty_[stored] = true;
  found->second = std::move(buffer);
}

void SavableChunkStore::RemoveChunk(std::string_view key) {
  const std::string stored = StoredKey(key);
  // A removal is a change the next write must keep.
  if (chunks_.erase(stored)) removedSinceClean_ = true;
  // The mark goes with its chunk; removedSinceClean_ carries the change from here on, even if the
  // same key is stored again.
  dirty_.erase(stored);
}

OutputBuffer* SavableChunkStore::GetChunk(const std::string& key) {
  auto found = chunks_.find(StoredKey(key));
  return found == chunks_.end() ? nullptr : found->second.get();
}

bool SavableChunkStore::IsDirty() const {
  if (removedSinceClean_) return true;
  for (const auto& [key, dirty] : dirty_)
    if (dirty) return true;
  return false;
}

void SavableChunkStore::ClearDirtyMarks() {
  for (auto& [key, dirty] : dirty_) dirty = false;
  removedSinceClean_ = false;
}

void SavableChunkStore::Clear() {
  chunks_.clear();
  dirty_.clear();
  removedSinceClean_ = false;
}

std::vector<std::string> SavableChunkStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(chunks_.size());
  for (const auto& [key, buffer] : chunks_) keys.push_back(key);
  return keys;
}

void SavableChunkStore::Swap(SavableChunkStore& other) noexcept {
  chunks_.swap(other.chunks_);
  dirty_.swap(other.dirty_);
  std::swap(removedSinceClean_, other.removedSinceClean_);
}

void SavableChunkStore::AppendChunkList(OutputBuffer& out) const {
  out << static_cast<int32_t>(chunks_.size());
  for (const auto& [key, buffer] : chunks_) {
    out.AppendFixedKey(key);
    out << buffer->Length();
    out.AppendBytes(buffer->Data(), buffer->Length());
  }
}

bool SavableChunkStore::ReadChunkList(std::string_view bytes, std::string& error) {
  if (bytes.size() > UINT32_MAX) {
    error = "the chunk list is too large";
    return false;
  }
  MemIterator in(bytes.data(), static_cast<uint32_t>(bytes.size()), "chunk list");
  // Every read below is checked against what remains first, so the cursor
  // never reaches its fatal short-read path.
  if (in.Remaining() < 4) {
    error = "Failed to read the count of savable chunks from file";
    return false;
  }
  const int32_t count = in.ReadInt();
  if (count < 0) {
    error = Format("the chunk count %d is negative", count);
    return false;
  }
  // Collects the list apart from this store, so the early returns below leave the present content
  // and marks untouched.
  SavableChunkStore read;
  for (int32_t i = 0; i < count; ++i) {
    if (in.Remaining() < OutputBuffer::kKeyFieldSize) {
      error = Format("Failed to read an OutputBuffer key from file (chunk %d of %d)", i + 1, count);
      return false;
    }
    const std::string key = StoredKey(in.ReadFixedKey());
    if (in.Remaining() < 4) {
      error = Format("the byte count of chunk '%s' is missing", key.c_str());
      return false;
    }
    const int32_t length = in.ReadInt();
    // The sign is tested first because the cast would turn -4 into 4294967292; the second test
    // keeps the copy below inside the input.
    if (length < 0 || static_cast<uint32_t>(length) > in.Remaining()) {
      error = Format("chunk '%s' names %d bytes but %u remain", key.c_str(), length, in.Remaining());
      return false;
    }
    // Compares stored keys, so "a" and "A" collide. Without this test emplace would silently keep
    // the first chunk and drop the second.
    if (read.chunks_.count(key)) {
      error = Format("the key '%s' appears twice", key.c_str());
      return false;
    }
    auto buffer = std::make_unique<OutputBuffer>(key);
    // Copies from the cursor's memory without moving it, so the Seek below must step over the same
    // length.
    buffer->AppendBytes(in.Data() + in.Position(), static_cast<uint32_t>(length));
    in.Seek(static_cast<uint32_t>(length));
    read.chunks_.emplace(key, std::move(buffer));
    read.dirty_.emplace(key, false);
  }
  if (!in.AtEnd()) {
    error = Format("%u bytes follow the last chunk", in.Remaining());
    return false;
  }
  Swap(read);
  return true;
}
