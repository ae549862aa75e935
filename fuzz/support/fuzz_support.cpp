/*
 * Turns the engine's fatal errors into exceptions and keeps the temporary files of one run.
 * Scratch makes its folder at the first call; the static's destructor removes it at a normal exit,
 * which the abort in Finding skips.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "base/errors.h"

namespace fuzz {

namespace {

void ThrowFatal(const std::string& module, const std::string& message) { throw FuzzFatal(module, message); }

struct ScratchFolder {
  std::filesystem::path path;
  ScratchFolder() {
    path = std::filesystem::temp_directory_path() / ("qv_fuzz_" + std::to_string(::getpid()));
    MakeEmptyFolder(path);
  }
  ~ScratchFolder() {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  ErrorReporting::SetFatalHandlerForTesting(&ThrowFatal);
}

bool MakeEmptyFolder(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove_all(path, error);
  // create_directories answers false for a folder that already exists, so true means it was made
  // anew.
  return !error && std::filesystem::create_directories(path, error) && !error;
}

const std::filesystem::path& Scratch() {
  static ScratchFolder folder;
  return folder.path;
}

std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
  const std::string path = (Scratch() / name).string();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

void Finding(const std::string& what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz
