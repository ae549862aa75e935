/*
 * Builds CIF archives as byte strings in memory and writes them to disk in one step. AppendFile is
 * shared by both kinds: a file inside a tree has the same bytes as a loose file, its own archive
 * header included. TreeBytes adds a leading archive header and a closing directory. The builders
 * report failure as an empty optional with error set, which Write passes on without touching the
 * disk.
 */
#include "cif_writer.h"

#include <cstdint>
#include <limits>

#include "platform/os/files.h"

namespace cifpack {
namespace {

void Put16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

// Lowest byte first: 0x01020304 is written as 04 03 02 01.
void Put32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void PutArchiveHeader(std::string& out) {
  out.append(Cif::kMagic, sizeof Cif::kMagic);
  Put16(out, Cif::kMajorVersion);
  Put16(out, Cif::kMinorVersion);
}

// Takes 64 bits so that sums can be checked before they are narrowed.
bool FitsIn32Bits(uint64_t value) { return value <= std::numeric_limits<uint32_t>::max(); }

bool AppendFile(std::string& out, const PackedFile& file, std::string& error) {
  // Checked before anything is appended, so a failure leaves out as it was.
  if (!FitsIn32Bits(file.data.size())) {
    error = "file " + file.name + " is 4 GiB or larger";
    return false;
  }
  PutArchiveHeader(out);
  Put32(out, file.header.kind);
  Put32(out, file.header.width);
  Put32(out, file.header.height);
  Put32(out, file.header.flag);
  Put32(out, static_cast<uint32_t>(file.data.size()));
  out += file.data;
  return true;
}

bool Write(const std::string& path, const std::optional<std::string>& bytes, std::string& error) {
  // The builder has already set error here.
  if (!bytes) return false;
  if (platform::ReplaceFileAtomically(path, *bytes)) return true;
  error = "cannot write " + path;
  return false;
}

}  // namespace

std::optional<std::string> TreeBytes(const std::vector<PackedFile>& files, std::string& error) {
  std::string out;
  PutArchiveHeader(out);
  std::vector<uint32_t> offsets;
  for (const PackedFile& file : files) {
    // The limit leaves at least one zero after the name in its field, and a zero inside the name
    // would make it seem to end early.
    if (file.name.size() >= Cif::kNameFieldSize || file.name.find('\0') != std::string::npos) {
      error = "name " + file.name + " does not fit the directory (63 characters at most)";
      return std::nullopt;
    }
    if (!FitsIn32Bits(out.size())) {
      error = "the tree outgrows 4 GiB at file " + file.name;
      return std::nullopt;
    }
    // Taken before the file is appended, so it points at the file's own archive header.
    offsets.push_back(static_cast<uint32_t>(out.size()));
    if (!AppendFile(out, file, error)) return std::nullopt;
  }
  // The 4 is the file count at the head of the directory. The size field that ends the tree is not
  // part of this sum, hence the further + 4 in the check below.
  uint64_t directorySize = 4 + uint64_t(Cif::kEntrySize) * files.size();
  if (!FitsIn32Bits(directorySize) || !FitsIn32Bits(out.size() + directorySize + 4)) {
    error = "the tree outgrows 4 GiB";
    return std::nullopt;
  }
  Put32(out, static_cast<uint32_t>(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    std::string field = files[i].name;
    field.resize(Cif::kNameFieldSize, '\0');
    out += field;
    Put32(out, offsets[i]);
  }
  // Comes last, so the start of the directory can be found by counting back from the end of the
  // tree.
  Put32(out, static_cast<uint32_t>(directorySize));
  return out;
}

std::optional<std::string> LooseFileBytes(const PackedFile& file, std::string& error) {
  std::string out;
  if (!AppendFile(out, file, error)) return std::nullopt;
  return out;
}

// Write takes error by reference, so a message that TreeBytes sets while the arguments are
// evaluated reaches the caller.
bool WriteTree(const std::string& path, const std::vector<PackedFile>& files, std::string& error) {
  return Write(path, TreeBytes(files, error), error);
}

bool WriteLooseFile(const std::string& path, const PackedFile& file, std::string& error) {
  return Write(path, LooseFileBytes(file, error), error);
}

}  // namespace cifpack
