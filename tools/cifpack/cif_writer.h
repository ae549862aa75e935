#pragma once
// Writes the game's resource archives: CIF tree files and loose ".CIF" files,
// in the layout the engine's Cif reads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/cif.h"

namespace cifpack {

struct PackedFile {
  std::string name;         // the directory name, written as given (the engine looks up upper case)
  Cif::FileHeader header;   // dataSize is taken from `data`
  std::string data;
};

// A whole tree: archive header, each file in order, then the directory. Empty
// with `error` set when a name does not fit its field (63 characters at most)
// or the tree outgrows 32-bit offsets.
std::optional<std::string> TreeBytes(const std::vector<PackedFile>& files, std::string& error);

// A loose file: archive header, file header, data. Empty with `error` set when
// the data outgrows a 32-bit size.
std::optional<std::string> LooseFileBytes(const PackedFile& file, std::string& error);

// Write the bytes above to `path`, replacing an old file only when all was written.
bool WriteTree(const std::string& path, const std::vector<PackedFile>& files, std::string& error);
bool WriteLooseFile(const std::string& path, const PackedFile& file, std::string& error);

}  // namespace cifpack
