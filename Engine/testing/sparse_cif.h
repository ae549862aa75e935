#pragma once
// Archives whose one entry claims more data than is stored: the claim is made
// good by a hole, so the file is as long as the claim says but takes almost
// nothing on disk. What an engine that trusts the file's length would read.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/cif.h"
#include "cif_writer.h"

namespace sparse_cif {

// Writes `claim` as the data size of the file header that starts at `header`.
inline void SetDataSize(std::string& bytes, size_t header, uint32_t claim) {
  for (int i = 0; i < 4; ++i) bytes[header + 16 + size_t(i)] = static_cast<char>(claim >> (8 * i));
}

// A tree holding one entry `name` that claims `claim` bytes of data.
inline void WriteTree(const std::filesystem::path& path, const std::string& name, uint32_t claim) {
  std::string error;
  std::string bytes = cifpack::TreeBytes({{name, {}, ""}}, error).value();
  // The tree's header, then the entry's archive header, file header and data.
  SetDataSize(bytes, 2 * Cif::kArchiveHeaderSize, claim);
  const size_t dataStart = 2 * Cif::kArchiveHeaderSize + Cif::kFileHeaderSize;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(dataStart));
  out.seekp(std::streamoff(dataStart) + std::streamoff(claim));  // the hole; the directory follows it
  out.write(bytes.data() + dataStart, std::streamsize(bytes.size() - dataStart));
}

// A loose file whose data claims `claim` bytes.
inline void WriteLoose(const std::filesystem::path& path, uint32_t claim) {
  std::string error;
  std::string bytes = cifpack::LooseFileBytes({"", {}, ""}, error).value();
  SetDataSize(bytes, Cif::kArchiveHeaderSize, claim);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  std::filesystem::resize_file(path, bytes.size() + claim);
}

}  // namespace sparse_cif
