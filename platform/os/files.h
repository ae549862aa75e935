#pragma once
// File helpers that keep a player's files whole: a write either replaces the
// old file completely or leaves it as it was.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes `data` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`. On failure the old file is untouched and the
// temporary file is removed.
bool ReplaceFileAtomically(const std::string& path, std::string_view data);

// The file a temporary of ReplaceFileAtomically was to replace, when `name`
// is one ("<target>.tmp" and six letters or digits); empty otherwise.
std::string AtomicWriteTarget(std::string_view name);

// Removes from `folder` the temporaries of ReplaceFileAtomically that a
// process killed while writing left behind, those whose target `ours`
// accepts. Answers how many were removed.
int RemoveAtomicWriteLeftovers(const std::string& folder, bool (*ours)(std::string_view target, const void* context),
                               const void* context);

// Renames `from` to `to` only when `to` does not exist yet.
bool RenameWithoutReplace(const std::string& from, const std::string& to);

// Reads a whole regular file. False when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

bool IsRegularFile(const std::string& path);
// A regular file that can be opened for reading now.
bool IsReadableFile(const std::string& path);
bool IsFolder(const std::string& path);
// Creates a folder and any missing parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);

struct FolderEntry {
  std::string name;
  bool isFolder = false;
  int64_t modifiedSeconds = 0;  // since the Unix epoch
  int64_t size = 0;
  int32_t modifiedNanoseconds = 0;  // within modifiedSeconds
};
// The entries of a folder, "." and ".." left out, sorted by name. Empty when
// the folder cannot be read.
std::vector<FolderEntry> ListFolder(const std::string& path);

// The bytes from an open stream's position (as the stream counts it, read-ahead
// left out) to the end of the regular file under it; 0 at or past the end.
// -1 when the stream is not a regular file or its position cannot be told.
int64_t BytesLeftInFile(FILE* file);

}  // namespace platform
