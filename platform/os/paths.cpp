/*
 * Finds the program's folder and name through the /proc/self/exe link, builds the per-user folder
 * from environment variables, and maps file names written for Windows onto a case-sensitive file
 * system. ResolvePath tries the normalised path as written before it lists folders to match single
 * components. BaseName and StripExtension return views into their argument, which must outlive the
 * result.
 */
#include "platform/os/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/os/text.h"

namespace platform {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  // readlink adds no terminating zero, so the returned length sets the string's end. On failure
  // the path is empty and ProgramFolder gives ".".
  if (n <= 0) return {};
  return std::string(buffer.data(), static_cast<size_t>(n));
}

// The entry of `folder` whose name equals `name` ignoring ASCII case.
bool FindEntryIgnoringCase(const std::string& folder, const std::string& name, std::string& found) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool ok = false;
  while (dirent* entry = ::readdir(dir)) {
    if (EqualsIgnoringAsciiCase(entry->d_name, name)) {
      found = entry->d_name;
      ok = true;
      break;
    }
  }
  ::closedir(dir);
  return ok;
}

}  // namespace

std::string ProgramFolder() {
  std::string exe = ExecutablePath();
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

std::string ProgramName() {
  // The temporary path lives until the end of this statement, so the views into it are copied in
  // time.
  return std::string(StripExtension(BaseName(ExecutablePath())));
}

std::string UserFolder(std::string_view title) {
  std::string base;
  // An empty or relative value is passed over in favour of HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.local/share";
  }
  return base + "/" + std::string(title);
}

std::string NormalizePath(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    path.remove_prefix(2);
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string ResolvePath(std::string_view path) {
  std::string normal = NormalizePath(path);
  if (normal.empty() || Exists(normal)) return normal;

  // Walk component by component; runs of separators and "." stay as written.
  std::string resolved;
  size_t pos = 0;
  if (normal[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  while (pos <= normal.size()) {
    size_t next = normal.find('/', pos);
    if (next == std::string::npos) next = normal.size();
    std::string part = normal.substr(pos, next - pos);
    std::string folder = resolved;
    // Empty parts, "." and ".." are copied without a lookup, so "a//b" keeps both slashes.
    if (!part.empty() && part != "." && part != "..") {
      // An exact name wins over one in another case. With "/DATA/x" and a folder "Data", resolved
      // grows from "/" to "/Data/", and x is then looked for there.
      std::string candidate = resolved + part;
      std::string found;
      if (!Exists(candidate) && FindEntryIgnoringCase(folder.empty() ? "." : folder, part, found))
        part = found;
      else if (!Exists(candidate))
        return normal;
    }
    resolved += part;
    if (next < normal.size()) resolved += '/';
    pos = next + 1;
  }
  return resolved;
}

std::string_view BaseName(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view StripExtension(std::string_view name) {
  // Pass a bare file name: in "a.b/c" the last dot belongs to the folder.
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

}  // namespace platform
