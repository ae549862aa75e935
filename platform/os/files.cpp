/*
 * Wraps POSIX file calls for whole-file writes, reads, folder listings and queries. Both writers
 * fill in a temporary name beside the target and rename it into place, which keeps the rename
 * within one folder. RemoveAtomicWriteLeftovers recognises that name pattern through
 * AtomicWriteTarget, so the suffix must stay the same in all of them. Failures come back as return
 * values, and the writers also preserve errno across their cleanup.
 */
#include "platform/os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Loops because write may accept only part of the data; each pass drops what was taken. Empty data
// succeeds without a call.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;  // no progress and no reason given
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string WriteFailure::Describe() const {
  const char* what = step == Step::Open    ? "opening it for writing failed"
                     : step == Step::Write ? "writing it failed"
                                           : "replacing the old file failed";
  return std::string(what) + ": " + std::strerror(error);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view data, WriteFailure* failure) {
  // Reads errno at the moment of failure, so it must run before any other call can change it. It
  // returns false so that callers can assign the result to ok.
  auto fail = [failure](WriteFailure::Step step) {
    if (failure) *failure = {step, errno};
    return false;
  };
  std::string temp = path + ".tmpXXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail(WriteFailure::Step::Open);
  // Keep the permissions of the file being replaced, else the usual 0644.
  struct stat st;
  ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  // Data that did not reach the disk (no space, a quota) shows at the write,
  // the flush or the close.
  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  if (!ok) fail(WriteFailure::Step::Write);
  // The descriptor is closed in either case, but a close error counts only when nothing failed
  // before, so the first reason is the one reported.
  if (::close(fd) != 0 && ok) ok = fail(WriteFailure::Step::Write);
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = fail(WriteFailure::Step::Replace);
  if (!ok) {
    // unlink may overwrite errno, so the value is carried around it.
    const int error = errno;
    ::unlink(temp.c_str());
    errno = error;
  }
  return ok;
}

FILE* CreateFileForWriting(const std::string& path) {
  std::string temp = path + ".tmpXXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return nullptr;
  ::fchmod(fd, 0644);
  // The descriptor follows the file, not its name, so it still refers to the new file after the
  // rename.
  FILE* file = ::rename(temp.c_str(), path.c_str()) == 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!file) {
    const int error = errno;
    ::unlink(temp.c_str());  // gone already when renamed
    ::close(fd);
    errno = error;
  }
  return file;
}

std::string AtomicWriteTarget(std::string_view name) {
  constexpr std::string_view kMarker = ".tmp";
  constexpr size_t kRandom = 6;  // mkstemp's XXXXXX
  if (name.size() <= kMarker.size() + kRandom) return {};
  // For "Game.sav.tmpAb12Cd", 18 characters long, the marker starts at 18 - 6 - 4 = 8 and the
  // target is "Game.sav". The size check above keeps this from going below 1, so a target is never
  // empty.
  const size_t marker = name.size() - kRandom - kMarker.size();
  if (name.substr(marker, kMarker.size()) != kMarker) return {};
  for (char c : name.substr(name.size() - kRandom))
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
  return std::string(name.substr(0, marker));
}

int RemoveAtomicWriteLeftovers(const std::string& folder, bool (*ours)(std::string_view target, const void* context),
                               const void* context) {
  int removed = 0;
  // ListFolder returns a finished copy, so removing files here cannot disturb the walk.
  for (const FolderEntry& entry : ListFolder(folder)) {
    if (entry.isFolder) continue;
    const std::string target = AtomicWriteTarget(entry.name);
    if (target.empty() || !ours(target, context)) continue;
    if (::unlink((folder + "/" + entry.name).c_str()) == 0) ++removed;
  }
  return removed;
}

bool RenameWithoutReplace(const std::string& from, const std::string& to) {
#ifdef SYS_renameat2
  long r = ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 1 /* RENAME_NOREPLACE */);
  if (r == 0) return true;
  // These two errors mean that the kernel or the file system lacks the call or the flag. Others,
  // such as EEXIST, are the final answer.
  if (errno != ENOSYS && errno != EINVAL) return false;
#endif
  // File systems without renameat2: a hard link fails when the target exists.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  // Checked before opening, because fopen on a named pipe would wait for a writer. On this path
  // and on a failed open, `out` keeps its old content; after a read error it holds what was read
  // so far.
  if (!IsRegularFile(path)) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

int64_t RegularFileLength(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsReadableFile(const std::string& path) {
  if (!IsRegularFile(path)) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const std::string& path) {
  if (path.empty() || IsFolder(path)) return !path.empty();
  // Starts at 1 so that a leading slash does not yield an empty prefix. "/a/b" makes "/a" at 2 and
  // "/a/b" at 4.
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || path[pos] == '/') {
      std::string prefix = path.substr(0, pos);
      if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  // EEXIST is also reported when a plain file has the name, so the last word is whether a folder
  // is there.
  return IsFolder(path);
}

std::vector<FolderEntry> ListFolder(const std::string& path) {
  std::vector<FolderEntry> entries;
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return entries;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as a folder, and a dangling link
    // or an entry that has just vanished is left out.
    if (::stat((path + "/" + name).c_str(), &st) != 0) continue;
    entries.push_back({name, S_ISDIR(st.st_mode), static_cast<int64_t>(st.st_mtime), static_cast<int64_t>(st.st_size),
                       static_cast<int32_t>(st.st_mtim.tv_nsec)});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

int64_t BytesLeftInFile(FILE* file) {
  const int descriptor = ::fileno(file);
  struct stat st;
  if (descriptor < 0 || ::fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  // ftello allows for buffered bytes, where the descriptor's own offset would already be past
  // them.
  const off_t position = ::ftello(file);
  if (position < 0) return -1;
  // A seek may go beyond the end, which would make the difference negative.
  return std::max<int64_t>(0, static_cast<int64_t>(st.st_size) - static_cast<int64_t>(position));
}

}  // namespace platform
