/*
 * Opens tree files, keeps them open under their upper-cased base names, and turns a tree name and
 * a file name into that entry's bytes. LoadTree reads a tree's directory into a map from name to
 * offset; ExtractFile later picks a source, reads the two headers in front of the data, bounds the
 * claimed size and copies the data out. A tree has to be loaded before it is searched, as a lookup
 * does not open it. The error, missing, search and place fields describe the last extraction, so a
 * caller reads them before starting another.
 */
#include "archive/cif.h"

#include <cstring>

#include "base/errors.h"
#include "base/mem_iterator.h"
#include "base/names.h"
#include "base/output_buffer.h"
#include "platform/image/picture.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace {

// Must stay in upper case: ExtractFile compares it exactly with a tree name it has already
// upper-cased.
constexpr char kMainTree[] = "CIFTREE";
constexpr char kSaveTree[] = "LOADSAVE";

// unique_ptr calls this only for a non-null pointer, so an OwnedFile may hold the result of a
// failed fopen.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<FILE, FileCloser>;

// A count of zero succeeds, which lets an entry without data be read like any other.
bool ReadExactly(FILE* file, void* out, size_t count) { return std::fread(out, 1, count, file) == count; }

// Combines the bytes by value, so the host's byte order does not matter: 04 03 02 01 gives
// 0x01020304. Each byte is widened first, as shifting a promoted int by 24 could reach its sign
// bit.
uint32_t LittleEndian32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint16_t LittleEndian16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// Takes five 32-bit fields, 20 bytes, in the order they are stored. The reads advance the
// iterator, so afterwards it stands on the first byte of data.
Cif::FileHeader ReadFileHeader(MemIterator& in) {
  Cif::FileHeader header;
  in >> header.kind >> header.width >> header.height >> header.flag >> header.dataSize;
  return header;
}

bool IsTree(const std::string& name, const char* tree) { return platform::EqualsIgnoringAsciiCase(name, tree); }

// Joins folder and name with one separator, as the folder may or may not end in one.
std::string JoinPath(const std::string& folder, const std::string& name) {
  // An empty folder gets no separator, which would turn a relative name into a path from the root.
  if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + "/" + name;
}

}  // namespace

// The file stays open as long as the Cif lives, and its one read position is shared by all
// lookups, so a lookup seeks before it reads.
struct Cif::Tree {
  OwnedFile file;
  std::string path;  // as messages name the tree
  std::map<std::string, uint32_t> offsets;  // entry name -> offset of its archive header
};

Cif::Cif() = default;
Cif::~Cif() = default;  // each tree closes its file

void Cif::SetLooseFiles(LooseFiles settings) { loose_ = std::move(settings); }
void Cif::SetPlayerName(std::string name) { playerName_ = std::move(name); }
// The source is not owned: it has to outlive its use here, or be replaced by null first.
void Cif::SetChunkSource(ChunkSource* source) { chunks_ = source; }

bool Cif::HasTree(const std::string& treeName) const { return trees_.count(MakeUpperCopy(treeName)) != 0; }

std::vector<std::string> Cif::FileNames(const std::string& treeName) const {
  std::vector<std::string> names;
  auto tree = trees_.find(MakeUpperCopy(treeName));
  if (tree == trees_.end()) return names;
  for (const auto& entry : tree->second->offsets) names.push_back(entry.first);
  return names;
}

// With 2^26 pixels of 4 bytes the pixels take 256 MB, so the 257 MB limit leaves 1 MB for headers.
static_assert(Cif::kMaxPictureBytes > platform::image::kMaxPicturePixels * 4,
              "every picture the decoders take fits an entry uncompressed");

uint32_t Cif::MaxEntryBytes(Content content) {
  switch (content) {
    case Content::kScript: return kMaxScriptBytes;
    case Content::kPicture: return kMaxPictureBytes;
    case Content::kData: break;
  }
  return kMaxDataBytes;
}

// Consumes the 28 bytes, so on success the file stands just behind them: on the file header for an
// entry or a loose file.
bool Cif::CheckHeader(const std::string& where, FILE* file) {
  uint8_t bytes[kArchiveHeaderSize];
  if (!ReadExactly(file, bytes, sizeof bytes)) {
    lastError_ = "Unable to read Cif file header - file " + where;
    return false;
  }
  if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0 || LittleEndian16(bytes + 24) != kMajorVersion ||
      LittleEndian16(bytes + 26) != kMinorVersion) {
    lastError_ = "Cif file header contains invalid Id or Version data - file " + where;
    return false;
  }
  return true;
}

bool Cif::LoadTree(const std::string& path, bool required) {
  // The key drops folder and extension, so "one/Room.dat" and "two/ROOM.DAT" are both "ROOM". The
  // second call then answers true without opening its file, and the first tree stays in use.
  const std::string treeName = MakeUpperCopy(platform::StripExtension(platform::BaseName(path)));
  if (trees_.count(treeName)) return true;
  if (treeName.size() > kMaxTreeNameLength)
    FatalError("CIF::Loadtree", Format("Tree file name %s is too long!", treeName.c_str()));

  const std::string resolved = platform::ResolvePath(path);
  // The regular-file test comes first because fopen for reading can succeed on a directory. The
  // code from here on relies on FatalError not returning, as it uses the file without testing it
  // again.
  OwnedFile file(platform::IsRegularFile(resolved) ? std::fopen(resolved.c_str(), "rb") : nullptr);
  if (!file) {
    if (!required) return false;
    FatalError("CIF::Loadtree", "Unable to open Cif tree file \"" + path + "\".  Check the path in your .ini file");
  }
  if (!CheckHeader(resolved, file.get())) FatalError("Cif::LoadTree", lastError_);

  // The directory sits at the end: entry count, entries, then its own size.
  // Every size is checked against the file before anything is read or
  // allocated (64-bit, so a huge count cannot wrap). Each failure names the file.
  const auto broken = [&resolved](const char* what) {
    FatalError("CIF::Loadtree", std::string(what) + " - file " + resolved);
  };
  FILE* f = file.get();
  if (fseeko(f, -4, SEEK_END) != 0) broken("Unable to seek to end of Ciftree");
  // The position is 4 bytes before the end, so adding 4 gives the file's length.
  const int64_t fileSize = static_cast<int64_t>(ftello(f)) + 4;
  uint8_t word[4];
  if (!ReadExactly(f, word, 4)) broken("Unable to read Ciftree header size");
  const int64_t directorySize = LittleEndian32(word);
  // With two entries the directory takes 4 + 2 * 68 = 140 bytes, so in a file of 1000 bytes it
  // starts at 1000 - 4 - 140 = 856. A size larger than the file gives a negative start, which is
  // refused.
  const int64_t directoryStart = fileSize - 4 - directorySize;
  if (directoryStart < 0 || fseeko(f, static_cast<off_t>(directoryStart), SEEK_SET) != 0)
    broken("Unable to seek to beginning of Ciftree header");
  // The count lies inside the directory, so a directory smaller than it is broken.
  if (directorySize < 4 || !ReadExactly(f, word, 4)) broken("Unable to read number of files in Ciftree");
  const int64_t count = LittleEndian32(word);
  // A directory of 140 bytes has room for 136 bytes of entries; a count of 3 needs 204 and is
  // refused. Spare bytes behind the entries are accepted. As the directory lies inside the file,
  // this also bounds the allocation below.
  if (count * kEntrySize > directorySize - 4) broken("Unable to read Ciftree file offset table");
  std::string entries(static_cast<size_t>(count * kEntrySize), '\0');
  if (!ReadExactly(f, entries.data(), entries.size())) broken("Unable to read Ciftree file offset table");

  auto tree = std::make_unique<Tree>();
  // A name field without a NUL is cut at its 64 bytes, never read beyond.
  MemIterator in(entries.data(), static_cast<uint32_t>(entries.size()), "Ciftree file offset table of " + path);
  for (int64_t i = 0; i < count; ++i) {
    // Names are stored as written, while lookups upper-case theirs, so an entry written in lower
    // case is listed by FileNames but not found.
    std::string name;
    uint32_t offset;
    in.Load(name, kNameFieldSize);
    in >> offset;
    tree->offsets.emplace(std::move(name), offset);  // a duplicate keeps its first offset
  }
  tree->file = std::move(file);
  tree->path = resolved;
  // The tree is registered only after its whole directory was read, so lookups do not see a
  // half-filled one.
  trees_.emplace(treeName, std::move(tree));
  return true;
}

bool Cif::FindFile(const std::string& fileName, const std::string& treeName, FILE** file, FileHeader& header) {
  return FindIn(fileName, treeName, file, header, nullptr);
}

// Follows the directory's offset to the entry's archive header, then reads the file header behind
// it. On success the file stands on the first byte of data, and only then are `header` and `*file`
// set.
bool Cif::FindIn(const std::string& fileName, const std::string& treeName, FILE** file, FileHeader& header,
                 std::string* where) {
  auto tree = trees_.find(MakeUpperCopy(treeName));
  if (tree == trees_.end()) {
    lastError_ = Format("File %s was not preloaded", treeName.c_str());
    return false;
  }
  auto entry = tree->second->offsets.find(MakeUpperCopy(fileName));
  if (entry == tree->second->offsets.end()) {
    lastError_ = Format("Unable to find file %s in %s", fileName.c_str(), treeName.c_str());
    return false;
  }
  const std::string entryWhere = fileName + " in " + tree->second->path;
  if (where) *where = entryWhere;  // the entry is there, whatever its state
  FILE* f = tree->second->file.get();
  if (fseeko(f, static_cast<off_t>(entry->second), SEEK_SET) != 0) {
    lastError_ = "Unable to read Cif file header - file " + entryWhere;
    return false;
  }
  // An offset that points at something other than a header is caught here by the magic. It is an
  // ordinary failure, so ExtractFile can still try another tree.
  if (!CheckHeader(entryWhere, f)) return false;
  uint8_t bytes[kFileHeaderSize];
  if (!ReadExactly(f, bytes, sizeof bytes))
    FatalError("Cif::FindFile", "Unable to read file header from tree file - file " + entryWhere);
  MemIterator in(bytes, sizeof bytes, "Cif file header of " + fileName);
  header = ReadFileHeader(in);
  *file = f;
  return true;
}

std::vector<std::string> Cif::LooseFilePaths(const std::string& fileName, const std::string& treeName) const {
  // Only plain names are looked for on disk; the trees are searched by key.
  if (!loose_.enabled || !IsPlainPathName(fileName) || !IsPlainPathName(treeName)) return {};
  // The main tree and an empty name use the archive folder itself, other trees a sub-folder: with
  // the folder "/game/Ciftree/", HALL of ROOM becomes "/game/Ciftree/ROOM/HALL.CIF".
  auto path = [&](const std::string& tree) {
    std::string folder = loose_.drive + loose_.archiveFolder;
    if (!IsTree(tree, kMainTree) && !tree.empty()) folder = JoinPath(folder, tree);
    return JoinPath(folder, fileName + ".CIF");
  };
  std::vector<std::string> paths = {path(treeName)};
  if (!IsTree(treeName, kMainTree) && !platform::EqualsIgnoringAsciiCase(treeName, playerName_))
    paths.push_back(path(playerName_));
  return paths;
}

FILE* Cif::OpenLooseFile(const std::string& fileName, const std::string& treeName, std::string* path) {
  // The first candidate that opens wins; one that is absent or cannot be opened gives way to the
  // next.
  for (const std::string& candidate : LooseFilePaths(fileName, treeName)) {
    const std::string resolved = platform::ResolvePath(candidate);
    if (platform::IsRegularFile(resolved))
      if (FILE* file = std::fopen(resolved.c_str(), "rb")) {
        if (path) *path = resolved;
        return file;
      }
  }
  return nullptr;
}

std::optional<std::string> Cif::ExtractFile(const std::string& treeName, const std::string& fileName,
                                            FileHeader* header, Content content) {
  // Reset before the saved-data branch, so that no way out leaves an earlier call's answers
  // behind. lastError_ is not reset and means something only after a failure.
  lastFileMissing_ = false;
  lastSearch_.clear();
  lastPlace_.clear();
  // Saved data ends the search here: a chunk that is not found does not fall back to loose files
  // or trees.
  if (IsTree(treeName, kSaveTree)) return ExtractSavedFile(fileName, header);

  const std::string tree = MakeUpperCopy(treeName);
  const std::string name = MakeUpperCopy(fileName);
  FileHeader found;
  FILE* file = nullptr;
  std::string where;  // the entry and the file that holds it, for messages
  std::string loosePath;
  // A loose file that opens settles the source. If it turns out broken the call fails, rather than
  // quietly using the tree's copy.
  OwnedFile loose(OpenLooseFile(name, tree, &loosePath));  // closed on every way out
  if (loose) {
    where = name + " in " + loosePath;
    if (!CheckHeader(where, loose.get())) return std::nullopt;
    uint8_t bytes[kFileHeaderSize];
    if (!ReadExactly(loose.get(), bytes, sizeof bytes)) {
      lastError_ = "Unable to read Cif file header - file " + where;
      return std::nullopt;
    }
    MemIterator in(bytes, sizeof bytes, "Cif file header of " + name);
    found = ReadFileHeader(in);
    file = loose.get();
  } else {
    // A tree whose entry is broken gives way to the next that holds the file;
    // when none does, the first broken entry is what went wrong.
    std::string brokenEntry;
    const auto look = [&](const std::string& treeToSearch) {
      // FindIn fills `at` once the tree holds the entry, which tells a broken entry from an absent
      // one. The error is copied at once, as the next search overwrites lastError_.
      std::string at;
      if (FindIn(name, treeToSearch, &file, found, &at)) {
        where = at;
        return true;
      }
      if (!at.empty() && brokenEntry.empty()) brokenEntry = lastError_;
      return false;
    };
    const std::string player = MakeUpperCopy(playerName_);
    std::vector<std::string> searched;  // for the message: the trees looked in, in order
    if (!tree.empty()) searched.push_back(tree);
    bool ok = look(tree);
    // The comparisons keep the named tree from being searched and listed a second time when it is
    // the player's or the main one.
    if (!ok && tree != player && !player.empty()) {
      searched.push_back(player);
      ok = look(player);
    }
    if (!ok && tree != kMainTree) {
      searched.push_back(kMainTree);
      ok = look(kMainTree);
    }
    if (!ok) {
      lastFileMissing_ = brokenEntry.empty();
      lastError_ = lastFileMissing_ ? Format("Could not find file %s", name.c_str()) : brokenEntry;
      if (lastFileMissing_) lastSearch_ = DescribeSearch(name, tree, searched);
      return std::nullopt;
    }
  }

  // Handed out before the size checks, so a caller sees the claimed size even when the data is
  // then refused.
  if (header) *header = found;
  // What the entry claims is bounded by what it is before anything is
  // allocated, then checked against what the file still holds.
  const uint32_t most = MaxEntryBytes(content);
  if (found.dataSize > most) {
    // Indexed by the value of Content, so the order must follow that enum.
    static constexpr const char* kWhat[] = {"a script", "a picture", "a file of this kind"};
    lastError_ = Format("The entry claims %u bytes, more than %s may hold (%u MB) - file %s", found.dataSize,
                        kWhat[static_cast<int>(content)], most >> 20, where.c_str());
    return std::nullopt;
  }
  // Refuses a claim of 1000 bytes with 4 left before the string is allocated.
  if (platform::BytesLeftInFile(file) < static_cast<int64_t>(found.dataSize)) {
    lastError_ = "Unable to read Cif data - file " + where;
    return std::nullopt;
  }
  // A size of zero gives an empty string, which is still a result and not the empty optional.
  std::string data(found.dataSize, '\0');
  if (!ReadExactly(file, data.data(), data.size())) {
    lastError_ = "Unable to read Cif data - file " + where;
    return std::nullopt;
  }
  lastPlace_ = where;
  return data;
}

// Asks LooseFilePaths again with the names ExtractFile used, so the message lists the same paths
// in the same order. The names in `searched` are already upper-cased and serve as keys directly.
std::string Cif::DescribeSearch(const std::string& name, const std::string& tree,
                                const std::vector<std::string>& searched) const {
  std::string where;
  for (const std::string& treeName : searched) {
    auto opened = trees_.find(treeName);
    where += (where.empty() ? "" : ", ") + treeName +
             (opened == trees_.end() ? " (not open)" : " (" + opened->second->path + ")");
  }
  std::string text = " (looked in the tree" + std::string(searched.size() > 1 ? "s " : " ") + where;
  for (const std::string& path : LooseFilePaths(name, tree)) text += ", and for the loose file " + path;
  return text + ")";
}

std::optional<std::string> Cif::ExtractSavedFile(const std::string& fileName, FileHeader* header) {
  // The name goes to the source as the caller spelled it, without upper-casing.
  const OutputBuffer* chunk = chunks_ ? chunks_->GetChunk(fileName) : nullptr;
  if (!chunk) {
    lastError_ = Format("Could not find file %s amongst the load/save data", fileName.c_str());
    lastFileMissing_ = true;
    return std::nullopt;
  }
  MemIterator in(*chunk, Format("Cif::ExtractFile loading file %s", fileName.c_str()));
  const FileHeader found = ReadFileHeader(in);
  // Callers trust the header's size, so it must describe exactly the bytes that follow.
  if (found.dataSize != in.Remaining()) {
    lastError_ = Format("Saved file %s holds %u bytes of data but its header says %u", fileName.c_str(),
                        in.Remaining(), found.dataSize);
    return std::nullopt;
  }
  if (header) *header = found;
  lastPlace_ = fileName + " amongst the load/save data";
  // Copies the bytes behind the header, so the result does not depend on the chunk staying alive.
  return std::string(reinterpret_cast<const char*>(in.Data() + in.Position()), in.Remaining());
}
