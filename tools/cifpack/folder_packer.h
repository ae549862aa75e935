#pragma once
// Turns a folder of game files into archive entries: each regular file
// directly in the folder becomes one entry named as the engine asks for it,
// its file name without extension, upper-cased ("Boot_SC.lua" -> "BOOT_SC").
// Sub-folders and hidden files (a leading '.') are skipped: packing is flat.

#include <optional>
#include <string>
#include <vector>

#include "cif_writer.h"

namespace cifpack {

// The entry name for a file name; empty with `error` set when it cannot be
// one (empty, 64 characters or longer, not writable in code page 1252).
std::string EntryName(const std::string& fileName, std::string& error);

// A file's entry: pictures get kind 2, their size and the alpha flag, any
// other file kind 0 and zero fields.
std::optional<PackedFile> MakeEntry(const std::string& fileName, std::string data, std::string& error);

// The folder's entries, sorted by name; two files with the same entry name
// are an error.
std::optional<std::vector<PackedFile>> CollectFolder(const std::string& folder, std::string& error);

// `cifpack <folder> <out.DAT>`: one tree file.
bool PackTree(const std::string& folder, const std::string& treePath, std::string& error);
// `cifpack --loose <folder> <outdir>`: one "<NAME>.CIF" per file.
bool PackLoose(const std::string& folder, const std::string& outFolder, std::string& error);

}  // namespace cifpack
