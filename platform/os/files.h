#pragma once
// File helpers that keep a player's files whole: a write either replaces the
// old file completely or leaves it as it was.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Which step of a whole-file write failed, and the system's reason (errno).
struct WriteFailure {
  enum class Step { Open, Write, Replace };
  Step step = Step::Write;
  int error = 0;
  // "opening it for writing failed: Permission denied", "writing it failed:
  // No space left on device", "replacing the old file failed: ...".
  std::string Describe() const;
};

// Writes `data` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`. On failure the old file is untouched, the
// temporary file is removed and `failure`, when given, says why.
bool ReplaceFileAtomically(const std::string& path, std::string_view data, WriteFailure* failure = nullptr);

// Creates `path` anew, empty, and opens it for writing: a fresh file renamed
// into place, so that a symbolic or hard link planted under that name is
// replaced, never followed (whatever it points to is left alone). Null, with
// errno set, when the file cannot be made.
FILE* CreateFileForWriting(const std::string& path);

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
// The length of the regular file at `path`, -1 when there is none. Readers
// bound it before ReadWholeFile: a sparse file claims gigabytes on little disk.
int64_t RegularFileLength(const std::string& path);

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
