/*
 * Packs the files of one folder into a CIF tree or into loose .CIF files. CollectFolder reads each
 * file and has MakeEntry turn it into a PackedFile, with its name from EntryName and, for
 * pictures, the size and alpha flag in its header. PackTree and PackLoose both start from that
 * sorted list and differ only in how they write it. The first file that fails stops the whole run,
 * and error says why.
 */
#include "folder_packer.h"

#include <algorithm>
#include <set>

#include "picture_info.h"
#include "platform/os/codepage.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace cifpack {

// Returns an empty string on failure, which no valid name can be; "Back.png" gives "BACK".
std::string EntryName(const std::string& fileName, std::string& error) {
  // File names on disk are UTF-8; the engine's names are code page 1252.
  const std::string stem(platform::StripExtension(platform::BaseName(fileName)));
  const std::string name = platform::ToUpperAscii(platform::Utf8ToCp1252(stem));
  // A character that code page 1252 lacks does not survive the way there and back. The stem is
  // compared before upper-casing, which would make the two differ anyway.
  if (platform::Cp1252ToUtf8(platform::Utf8ToCp1252(stem)) != stem) {
    error = fileName + ": the name cannot be written in code page 1252";
  } else if (name.empty()) {
    error = fileName + ": the name without extension is empty";
  } else if (name.size() >= Cif::kNameFieldSize) {
    error = fileName + ": the name without extension has " + std::to_string(name.size()) +
            " characters; at most " + std::to_string(Cif::kNameFieldSize - 1) + " fit the archive's directory";
  } else {
    return name;
  }
  return {};
}

std::optional<PackedFile> MakeEntry(const std::string& fileName, std::string data, std::string& error) {
  PackedFile entry;
  entry.name = EntryName(fileName, error);
  if (entry.name.empty()) return std::nullopt;
  // Other files keep the header's default values.
  if (IsPictureName(fileName)) {
    PictureInfo picture;
    if (!ReadPictureInfo(data, picture, error)) {
      error = fileName + ": " + error;
      return std::nullopt;
    }
    entry.header.kind = Cif::kPictureKind;
    entry.header.width = picture.width;
    entry.header.height = picture.height;
    entry.header.flag = picture.hasAlpha ? 1 : 0;
  }
  // Moved only now, because ReadPictureInfo above still needs the bytes.
  entry.data = std::move(data);
  return entry;
}

std::optional<std::vector<PackedFile>> CollectFolder(const std::string& folder, std::string& error) {
  if (!platform::IsFolder(folder)) {
    error = folder + " is not a folder";
    return std::nullopt;
  }
  std::vector<PackedFile> entries;
  std::set<std::string> names;
  for (const platform::FolderEntry& file : platform::ListFolder(folder)) {
    // Subfolders are not entered, and files whose names start with a dot are left out.
    if (file.isFolder || file.name.front() == '.') continue;
    const std::string path = folder + "/" + file.name;
    std::string data;
    if (!platform::ReadWholeFile(path, data)) {
      error = "cannot read " + path;
      return std::nullopt;
    }
    std::optional<PackedFile> entry = MakeEntry(file.name, std::move(data), error);
    if (!entry) return std::nullopt;
    // Names lose their extension and case, so "a.png" and "A.txt" would both become "A" in the
    // directory.
    if (!names.insert(entry->name).second) {
      error = file.name + ": another file of this folder is also named " + entry->name;
      return std::nullopt;
    }
    entries.push_back(std::move(*entry));
  }
  // Sorted by the final names, so the result does not depend on the order in which the folder is
  // listed.
  std::sort(entries.begin(), entries.end(), [](const PackedFile& a, const PackedFile& b) { return a.name < b.name; });
  return entries;
}

bool PackTree(const std::string& folder, const std::string& treePath, std::string& error) {
  const std::string_view treeName = platform::StripExtension(platform::BaseName(treePath));
  // Checked before the folder is read, so a bad tree name fails at once.
  if (treeName.empty() || treeName.size() > Cif::kMaxTreeNameLength) {
    error = treePath + ": a tree's name without extension must have 1 to " +
            std::to_string(Cif::kMaxTreeNameLength) + " characters";
    return false;
  }
  std::optional<std::vector<PackedFile>> entries = CollectFolder(folder, error);
  return entries && WriteTree(treePath, *entries, error);
}

bool PackLoose(const std::string& folder, const std::string& outFolder, std::string& error) {
  std::optional<std::vector<PackedFile>> entries = CollectFolder(folder, error);
  if (!entries) return false;
  // The folder is made only after every input has been read and accepted.
  if (!platform::MakeFolders(outFolder)) {
    error = "cannot create " + outFolder;
    return false;
  }
  // Names are unique by now, so no entry overwrites another. If one write fails, the files written
  // before it stay.
  for (const PackedFile& entry : *entries)
    if (!WriteLooseFile(outFolder + "/" + entry.name + ".CIF", entry, error)) return false;
  return true;
}

}  // namespace cifpack
