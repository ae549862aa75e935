#pragma once
// What every fuzz target shares. A fuzz target is one reader of outside bytes
// behind LLVMFuzzerTestOneInput: built with libFuzzer in the fuzz preset, or
// with feed_main.cpp, which hands it the files of its seed corpus and the
// hostile inputs as an ordinary test.
//
// A fatal error the engine reports on purpose (the way it refuses some
// damaged data) is a controlled end, not a finding: it throws FuzzFatal here,
// which the target catches. A finding is a crash, a sanitizer report, a hang,
// or a broken promise a target checks itself (it then calls Finding).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fuzz {

struct FuzzFatal : std::runtime_error {
  FuzzFatal(const std::string& where, const std::string& message)
      : std::runtime_error(where + ": " + message), module(where) {}
  std::string module;
};

// Once per process: fatal errors throw FuzzFatal; warnings go nowhere.
void Setup();

// A folder of this process's own, made once and removed at exit.
const std::filesystem::path& Scratch();

// Makes `path` an empty folder. A folder of that name may be left by an
// earlier process: the scratch folder is named by the process id, and a
// process that crashed, aborted on a finding or was killed did not remove
// its own. Whatever it holds goes (a target that met another run's files
// there, as making its links, failed at random). False when it cannot be
// made.
bool MakeEmptyFolder(const std::filesystem::path& path);

// Writes the bytes to a file in the scratch folder; answers its path.
std::string WriteScratchFile(const std::string& name, std::string_view bytes);

// A broken promise: says which and aborts, so that the fuzzer keeps the input.
[[noreturn]] void Finding(const std::string& what);

inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
