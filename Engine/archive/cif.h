#pragma once
// The game's resource archives: CIF tree files that pack many named files,
// and loose ".CIF" files of the same per-file format. One Cif keeps every
// opened tree; ExtractFile looks a name up in a fixed order: saved data (the
// pseudo-tree "LOADSAVE"), a loose file when the settings allow it, the named
// tree, the current player's tree, the main tree "CIFTREE".

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OutputBuffer;

class Cif {
 public:
  // The file format, shared with the packing tool. All integers little-endian.
  static constexpr char kMagic[24] = "CIF FILE Brambletonwick";  // all 24 bytes, the NUL too
  static constexpr uint16_t kMajorVersion = 3;
  static constexpr uint16_t kMinorVersion = 0;
  static constexpr uint32_t kArchiveHeaderSize = 28;  // magic, major, minor
  static constexpr uint32_t kFileHeaderSize = 20;
  static constexpr uint32_t kNameFieldSize = 64;      // directory names: at most 63 characters and a NUL
  static constexpr uint32_t kEntrySize = 68;          // name field, then the packed file's offset
  static constexpr uint32_t kMaxTreeNameLength = 32;
  static constexpr uint32_t kPictureKind = 2;

  // What a caller reads, which bounds how many bytes one entry may claim. An
  // entry that claims more is refused before anything is allocated: the
  // file's length is no bound, as a sparse file is long and small on disk.
  enum class Content { kScript, kPicture, kData };
  static constexpr uint32_t kMaxScriptBytes = 64u << 20;
  // The largest picture the decoders take (2^26 pixels of 4 bytes) stored
  // uncompressed, and room for its format's headers.
  static constexpr uint32_t kMaxPictureBytes = 257u << 20;
  static constexpr uint32_t kMaxDataBytes = 64u << 20;  // movie sheets and other files
  static uint32_t MaxEntryBytes(Content content);

  // The 20 bytes in front of every packed or loose file's data.
  struct FileHeader {
    uint32_t kind = 0;  // 2 for pictures
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t flag = 0;
    uint32_t dataSize = 0;
  };

  // Where the "LOADSAVE" pseudo-tree's files come from: the chunks of the
  // game's chunk store. Null when there is no such chunk. A chunk is a file
  // header followed by exactly its data.
  class ChunkSource {
   public:
    virtual const OutputBuffer* GetChunk(const std::string& name) = 0;

   protected:
    ~ChunkSource() = default;
  };

  // Settings that decide where loose files are looked for.
  struct LooseFiles {
    bool enabled = false;        // "ExternalCifFileChecking"
    std::string drive;           // the hard-disk drive ("" here)
    std::string archiveFolder;   // "CifTreePath", ending in a separator
  };

  Cif();
  ~Cif();
  Cif(const Cif&) = delete;
  Cif& operator=(const Cif&) = delete;

  // Opens a tree file and reads its directory. A missing file answers false
  // unless required; a broken tree is a fatal error.
  bool LoadTree(const std::string& path, bool required);
  bool HasTree(const std::string& treeName) const;
  // The names in a tree's directory, in key order; empty for no such tree.
  std::vector<std::string> FileNames(const std::string& treeName) const;

  // A whole file's bytes, or nothing with LastError() set.
  std::optional<std::string> ExtractFile(const std::string& treeName, const std::string& fileName,
                                         FileHeader* header = nullptr, Content content = Content::kData);

  void SetLooseFiles(LooseFiles settings);
  void SetPlayerName(std::string name);  // the current player's tree
  void SetChunkSource(ChunkSource* source);

  const std::string& LastError() const { return lastError_; }
  // Whether the last ExtractFile failed only because no place looked in
  // holds the file; otherwise the file is there and LastError() says what is
  // wrong with it.
  bool LastFileMissing() const { return lastFileMissing_; }
  // After ExtractFile found no file: where it looked, " (looked in the tree
  // CIFTREE (/game/Ciftree/CIFTREE.DAT))"; empty after any other outcome.
  const std::string& LastSearch() const { return lastSearch_; }
  // After ExtractFile gave bytes: the entry and the file they came from
  // ("HALL in /game/Ciftree/CIFTREE.DAT"), for messages about what the bytes
  // hold; empty after a failure.
  const std::string& LastPlace() const { return lastPlace_; }

  // Lower-level steps of ExtractFile, public as the engine's other readers use them.
  // Names are upper-cased here too.
  // Positions the tree's file on a packed file's data; the Cif keeps owning it.
  bool FindFile(const std::string& fileName, const std::string& treeName, FILE** file, FileHeader& header);
  // The loose "<fileName>.CIF" for the tree, or null; the caller closes it.
  // `path`, when given, receives the file's path.
  FILE* OpenLooseFile(const std::string& fileName, const std::string& treeName, std::string* path = nullptr);
  // Reads and checks the 28-byte archive header at the file's position;
  // `where` names the file in the messages.
  bool CheckHeader(const std::string& where, FILE* file);

 private:
  struct Tree;
  std::optional<std::string> ExtractSavedFile(const std::string& fileName, FileHeader* header);
  // FindFile that also names the entry and its tree's file for messages;
  // `where` is set as soon as the tree holds the entry, even a broken one.
  bool FindIn(const std::string& fileName, const std::string& treeName, FILE** file, FileHeader& header,
              std::string* where);
  // Where the loose file of a name is looked for, in order; none while loose
  // files are off or a name is not plain.
  std::vector<std::string> LooseFilePaths(const std::string& fileName, const std::string& treeName) const;
  // " (looked in the trees CIFTREE (/game/Ciftree/CIFTREE.DAT), ...)": where
  // ExtractFile looked for `name` of `tree`, for its message.
  std::string DescribeSearch(const std::string& name, const std::string& tree,
                             const std::vector<std::string>& searched) const;

  std::map<std::string, std::unique_ptr<Tree>> trees_;
  LooseFiles loose_;
  std::string playerName_;
  ChunkSource* chunks_ = nullptr;
  std::string lastError_;
  bool lastFileMissing_ = false;
  std::string lastSearch_;
  std::string lastPlace_;
};
