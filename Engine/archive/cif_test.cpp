/*
 * Checks the archive reader against real files in a temporary folder: lookup order, directory
 * parsing, saved data, error texts, size limits and the closing of files. Most inputs start as
 * well-formed bytes from the packing code, are damaged at a computed position with Put32 and the
 * offset helpers where a test needs that, and are written out and read back through a fresh Cif.
 * Expected messages are mostly compared in full, so changing a text in the reader means changing
 * it here as well.
 */
#include "archive/cif.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "archive/archive_picture.h"
#include "base/output_buffer.h"
#include "cif_writer.h"
#include "fatal_trap.h"
#include "lua_script.h"
#include "platform/os/codepage.h"
#include "sparse_cif.h"

#include "temp_folder.h"

namespace fs = std::filesystem;
using cifpack::PackedFile;

namespace {

// The header's data size can stay 0, as the writer puts in the real length.
PackedFile Packed(std::string name, std::string data, Cif::FileHeader header = {}) {
  return {std::move(name), header, std::move(data)};
}

// A writer failure is reported with its reason, and the test goes on with empty bytes instead of
// reading an empty optional.
std::string TreeOf(const std::vector<PackedFile>& files) {
  std::string error;
  std::optional<std::string> bytes = cifpack::TreeBytes(files, error);
  EXPECT_TRUE(bytes) << error;
  return bytes.value_or("");
}

std::string LooseOf(const PackedFile& file) {
  std::string error;
  std::optional<std::string> bytes = cifpack::LooseFileBytes(file, error);
  EXPECT_TRUE(bytes) << error;
  return bytes.value_or("");
}

// Overwrites four bytes in place, low byte first, and does not grow the string: 0x01020304 is
// stored as 04 03 02 01.
void Put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

uint32_t Get32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  // Going through uint8_t keeps a byte such as 0xF0 from being sign-extended where char is signed,
  // which would set all the higher bits.
  for (int i = 0; i < 4; ++i) value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
  return value;
}

// Where things are in a tree the writer made.
size_t DirectoryStart(const std::string& tree) { return tree.size() - 4 - Get32(tree, tree.size() - 4); }
// Skips the 4-byte count, then whole entries: entry 1 begins 4 + 68 = 72 bytes into the directory.
size_t EntryAt(const std::string& tree, size_t i) { return DirectoryStart(tree) + 4 + Cif::kEntrySize * i; }
// The offset follows the entry's 64-byte name field.
size_t OffsetOf(const std::string& tree, size_t i) { return Get32(tree, EntryAt(tree, i) + Cif::kNameFieldSize); }
// The data size is the last of the five 32-bit fields, 16 bytes into the file header, and so 28 +
// 16 = 44 bytes behind the entry's offset.
size_t DataSizeAt(const std::string& tree, size_t i) { return OffsetOf(tree, i) + Cif::kArchiveHeaderSize + 16; }

// Counts the entries Linux lists for this process. The listing itself may hold a descriptor while
// it runs, so only the difference between two counts means anything.
size_t OpenDescriptors() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Gives each test its own folder and error trap. `dir` is initialised from `temp`, so it has to
// stay declared after it.
class CifTest : public ::testing::Test {
 protected:

  // Creates the folders on the way and replaces an earlier file of that name, which the loops over
  // damaged files rely on. The stream is a temporary, closed at the end of its statement, so the
  // bytes are written out before a Cif opens the file.
  std::string Write(const std::string& relative, const std::string& bytes) {
    fs::path path = dir / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  FatalTrap trap;
  TempFolder temp{"qv_cif"};
  const fs::path dir = temp.Path();
};

// ---- lookup ----------------------------------------------------------------

TEST_F(CifTest, LookupOrderOverLooseFilesAndTrees) {
  // The contents name their source, so a wrong lookup shows in the failure which place answered. A
  // is only in the main tree, B also in the player's, and C in all three.
  Write("CIFTREE.DAT", TreeOf({Packed("A", "main-a"), Packed("B", "main-b"), Packed("C", "main-c"),
                              Packed("D", "main-d")}));
  Write("Alice.dat", TreeOf({Packed("B", "alice-b"), Packed("C", "alice-c")}));
  Write("room.dat", TreeOf({Packed("C", "room-c")}));
  // Loose files, spelled in whatever case: lookups resolve without regard to it.
  Write("Archive/d.cif", LooseOf(Packed("", "loose-d")));
  Write("Archive/C.CIF", LooseOf(Packed("", "loose-root-c")));
  // E and F exist only as loose files, so finding them proves that the sub-folder was searched.
  Write("Archive/Room/e.CIF", LooseOf(Packed("", "loose-room-e")));
  Write("Archive/ALICE/F.cif", LooseOf(Packed("", "loose-alice-f")));

  Cif cif;
  // These spellings differ from the names written above, so loading also depends on paths being
  // resolved without regard to case.
  for (const char* tree : {"ciftree.dat", "ALICE.DAT", "ROOM.DAT"})
    ASSERT_TRUE(cif.LoadTree((dir / tree).string(), true)) << tree;
  cif.SetPlayerName("Alice");

  struct Case {
    bool loose;
    const char* tree;
    const char* file;
    const char* want;  // null: not found
  } cases[] = {
      {false, "ROOM", "c", "room-c"},        // the named tree first
      {false, "room", "B", "alice-b"},       // then the player's tree
      {false, "ROOM", "a", "main-a"},        // then the main tree
      {false, "CIFTREE", "b", "main-b"},     // the main tree named itself
      {false, "ALICE", "a", "main-a"},
      {false, "", "a", "main-a"},
      {false, "NOT_LOADED", "c", "alice-c"},
      {false, "CIFTREE", "d", "main-d"},
      {false, "ROOM", "zz", nullptr},
      {true, "CIFTREE", "d", "loose-d"},       // a loose file wins over every tree
      {true, "CIFTREE", "c", "loose-root-c"},
      {true, "ROOM", "e", "loose-room-e"},     // another tree: its own sub-folder,
      {true, "ROOM", "f", "loose-alice-f"},    // then the player's
      {true, "ROOM", "c", "room-c"},           // the main folder is not for other trees
      {true, "ROOM", "d", "main-d"},
  };
  for (const Case& c : cases) {
    // The folder was created as "Archive" and is given here as "archive", so the loose lookups
    // have to resolve the case of the folder too.
    cif.SetLooseFiles({c.loose, "", (dir / "archive").string() + "/"});
    std::optional<std::string> got = cif.ExtractFile(c.tree, c.file);
    SCOPED_TRACE(std::string(c.tree) + "/" + c.file + (c.loose ? " loose" : ""));
    if (c.want) {
      EXPECT_EQ(got.value_or("<none>"), c.want);
    } else {
      EXPECT_FALSE(got);
      // The message shows the upper-cased name although "zz" was asked for.
      EXPECT_EQ(cif.LastError(), "Could not find file ZZ");
      EXPECT_TRUE(cif.LastFileMissing());
    }
  }
}

// A file found nowhere: where it was looked for, in the order looked, for
// the message of whoever wanted it.
TEST_F(CifTest, AMissingFileSaysWhereItWasLookedFor) {
  Write("CIFTREE.DAT", TreeOf({Packed("A", "main-a")}));
  Write("room.dat", TreeOf({Packed("C", "room-c")}));
  Cif cif;
  for (const char* tree : {"CIFTREE.DAT", "room.dat"}) ASSERT_TRUE(cif.LoadTree((dir / tree).string(), true));
  const std::string main = (dir / "CIFTREE.DAT").string(), room = (dir / "room.dat").string();
  const std::string loose = (dir / "archive").string() + "/";

  // The expected text keeps two spellings of the player: the tree list shows the upper-cased key
  // BOB, while the loose path keeps "Bob" as it was set. A player's tree that was not loaded is
  // still listed, as "(not open)".
  struct Case {
    bool loose;
    const char* player;
    const char* tree;
    std::string search;
  } cases[] = {
      {false, "", "", " (looked in the tree CIFTREE (" + main + "))"},
      {false, "", "ROOM", " (looked in the trees ROOM (" + room + "), CIFTREE (" + main + "))"},
      {false, "Bob", "ROOM",
       " (looked in the trees ROOM (" + room + "), BOB (not open), CIFTREE (" + main + "))"},
      {true, "", "CIFTREE", " (looked in the tree CIFTREE (" + main + "), and for the loose file " + loose + "ZZ.CIF)"},
      {true, "Bob", "ROOM",
       " (looked in the trees ROOM (" + room + "), BOB (not open), CIFTREE (" + main + "), and for the loose file " +
           loose + "ROOM/ZZ.CIF, and for the loose file " + loose + "Bob/ZZ.CIF)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tree) + (c.loose ? " loose" : "") + " player " + c.player);
    cif.SetPlayerName(c.player);
    cif.SetLooseFiles({c.loose, "", loose});
    EXPECT_FALSE(cif.ExtractFile(c.tree, "zz"));
    EXPECT_EQ(cif.LastError(), "Could not find file ZZ");
    EXPECT_EQ(cif.LastSearch(), c.search);
    // A is in the main tree, so this call succeeds from either starting tree and must clear the
    // search text the failure above left.
    ASSERT_TRUE(cif.ExtractFile(c.tree, "a"));
    EXPECT_EQ(cif.LastSearch(), "") << "a file found leaves no search behind";
  }
}

// The entry is packed with a data size of 0 and must come back with 5, the length of "12345"; the
// other fields must come back as given.
TEST_F(CifTest, ExtractAnswersTheFileHeader) {
  Write("CIFTREE.DAT", TreeOf({Packed("PIC", "12345", {Cif::kPictureKind, 640, 480, 1, 0})}));
  Cif cif;
  ASSERT_TRUE(cif.LoadTree((dir / "CIFTREE.DAT").string(), true));
  Cif::FileHeader header;
  ASSERT_EQ(cif.ExtractFile("CIFTREE", "pic", &header), "12345");
  EXPECT_EQ(header.kind, Cif::kPictureKind);
  EXPECT_EQ(header.width, 640u);
  EXPECT_EQ(header.height, 480u);
  EXPECT_EQ(header.flag, 1u);
  EXPECT_EQ(header.dataSize, 5u);
}

// Four entries cover a repeated name, a lower-case name and a name field without a terminator.
// "LONG" only reserves entry 3, whose name is then overwritten.
TEST_F(CifTest, DirectoryNamesAreTakenAsWritten) {
  std::string tree = TreeOf({Packed("FIRST", "one"), Packed("FIRST", "two"), Packed("lower", "x"),
                             Packed("LONG", "long-data")});
  // A name field that fills all 64 bytes with no NUL is cut at its end.
  std::fill_n(tree.begin() + static_cast<std::ptrdiff_t>(EntryAt(tree, 3)), Cif::kNameFieldSize, 'N');
  Write("CIFTREE.DAT", tree);
  Cif cif;
  ASSERT_TRUE(cif.LoadTree((dir / "CIFTREE.DAT").string(), true));
  EXPECT_EQ(cif.ExtractFile("CIFTREE", "FIRST"), "one");  // a duplicate keeps its first
  EXPECT_FALSE(cif.ExtractFile("CIFTREE", "lower"));      // looked up as "LOWER"
  // The 64 letters are upper-cased to match the filled field. The lookup would fail if reading the
  // name ran on into the offset behind it.
  EXPECT_EQ(cif.ExtractFile("CIFTREE", std::string(64, 'n')), "long-data");
}

TEST_F(CifTest, TreeLoading) {
  const std::string tree = TreeOf({Packed("A", "first")});
  Write("one/Room.dat", tree);
  Write("two/ROOM.DAT", TreeOf({Packed("A", "second")}));
  // 32 characters is the longest tree name accepted, so this pair of files sits on either side of
  // the limit.
  Write(std::string(32, 'T') + ".DAT", tree);
  Write(std::string(33, 'T') + ".DAT", tree);

  Cif cif;
  // The same absent path is tried both ways: an optional tree answers false, a required one is
  // fatal.
  EXPECT_FALSE(cif.LoadTree((dir / "missing.dat").string(), false));
  const std::string missing = (dir / "missing.dat").string();
  EXPECT_FATAL(cif.LoadTree(missing, true), "CIF::Loadtree",
               "Unable to open Cif tree file \"" + missing + "\".  Check the path in your .ini file");

  // The same base name again keeps the first tree.
  ASSERT_TRUE(cif.LoadTree((dir / "ONE/room.DAT").string(), true));
  // Answers true although the second file is not opened; that A still reads "first" below proves
  // it.
  ASSERT_TRUE(cif.LoadTree((dir / "two/ROOM.DAT").string(), true));
  EXPECT_TRUE(cif.HasTree("room"));
  EXPECT_EQ(cif.ExtractFile("ROOM", "A"), "first");

  EXPECT_TRUE(cif.LoadTree((dir / (std::string(32, 't') + ".dat")).string(), true));
  EXPECT_TRUE(cif.HasTree(std::string(32, 'T')));
  EXPECT_FATAL(cif.LoadTree((dir / (std::string(33, 'T') + ".DAT")).string(), true), "CIF::Loadtree",
               "Tree file name " + std::string(33, 'T') + " is too long!");
}

// ---- saved data ------------------------------------------------------------

class ChunkStub : public Cif::ChunkSource {
 public:
  // Matches the name exactly, case included. The pointer refers into the map, whose elements stay
  // where they are when more chunks are added.
  const OutputBuffer* GetChunk(const std::string& name) override {
    auto found = chunks.find(name);
    return found == chunks.end() ? nullptr : &found->second;
  }
  // Writes the header fields as given, without checking them against the data, so a test can make
  // a chunk that contradicts itself. Adding a name twice appends to the first chunk.
  void Add(const std::string& name, std::vector<uint32_t> header, const std::string& data) {
    OutputBuffer& chunk = chunks.emplace(name, OutputBuffer(name)).first->second;
    for (uint32_t field : header) chunk << field;
    chunk.AppendBytes(data.data(), static_cast<uint32_t>(data.size()));
  }
  std::map<std::string, OutputBuffer> chunks;
};

TEST_F(CifTest, LoadSaveReadsChunksOnly) {
  Write("CIFTREE.DAT", TreeOf({Packed("PIC", "from-tree"), Packed("ELSEWHERE", "tree-only")}));
  Cif cif;
  ASSERT_TRUE(cif.LoadTree((dir / "CIFTREE.DAT").string(), true));
  // Without a source the answer is the ordinary not-found error, although the main tree holds a
  // PIC.
  EXPECT_FALSE(cif.ExtractFile("LOADSAVE", "PIC"));  // no store yet
  EXPECT_EQ(cif.LastError(), "Could not find file PIC amongst the load/save data");

  ChunkStub store;
  // The numbers are kind, width, height, flag and data size. The data is 5 bytes long, so a size
  // of 5 agrees, 4 leaves a byte over, and 6 and 0xFFFFFFFF ask for more than is there.
  store.Add("PIC", {2, 4, 3, 1, 5}, "12345");
  store.Add("LONGER", {2, 4, 3, 1, 4}, "12345");
  store.Add("SHORTER", {2, 4, 3, 1, 6}, "12345");
  store.Add("HUGE", {2, 4, 3, 1, 0xFFFFFFFF}, "12345");
  // Only 8 of the header's 20 bytes are there, so reading it runs out of data; that is a fatal
  // error and not an empty answer.
  store.Add("CUT", {2, 4}, "");
  cif.SetChunkSource(&store);

  Cif::FileHeader header;
  // The pseudo-tree's name is matched without regard to case.
  EXPECT_EQ(cif.ExtractFile("loadsave", "PIC", &header), "12345");
  EXPECT_EQ(header.kind, 2u);
  EXPECT_EQ(header.width, 4u);
  EXPECT_EQ(header.height, 3u);
  EXPECT_EQ(header.dataSize, 5u);

  EXPECT_FALSE(cif.ExtractFile("LOADSAVE", "ELSEWHERE"));  // never falls back to the trees
  EXPECT_EQ(cif.LastError(), "Could not find file ELSEWHERE amongst the load/save data");
  for (const char* name : {"LONGER", "SHORTER", "HUGE"}) {
    EXPECT_FALSE(cif.ExtractFile("LOADSAVE", name)) << name;
    EXPECT_NE(cif.LastError().find(std::string("Saved file ") + name), std::string::npos) << cif.LastError();
  }
  EXPECT_FATAL(cif.ExtractFile("LOADSAVE", "CUT"), "MemIterator::operator>>",
               "Incorrect AR size: Cif::ExtractFile loading file CUT");
}

// ---- broken files ----------------------------------------------------------

// Two files, so that offsets and sizes can point into each other.
std::string SampleTree() { return TreeOf({Packed("A", "alpha"), Packed("B", "bravo-data")}); }

// The module names the tree code raises fatal errors under; LoadTree uses two spellings, so both
// are listed.
bool IsTreeModule(const std::string& module) {
  return module == "CIF::Loadtree" || module == "Cif::LoadTree" || module == "Cif::FindFile";
}

// Each case damages one value of a sound tree. Damage to the tree's own header or directory must
// be fatal on loading, while damage to one entry must let the tree load and fail only when that
// entry is extracted.
TEST_F(CifTest, CorruptTreesFailWithTheirMessage) {
  // The lambdas capture nothing, so they convert to the plain function pointer. For "directory
  // before the start" a size of length - 3 puts the start at length - 4 - (length - 3) = -1, the
  // nearest value that must fail.
  struct Case {
    const char* what;
    void (*mutate)(std::string&);
    const char* fatalModule;  // null: the tree loads, extracting `file` answers nothing
    const char* message;
    const char* file;
  } cases[] = {
      {"magic's zero byte", [](std::string& t) { t[23] = 'X'; }, "Cif::LoadTree",
       "Cif file header contains invalid Id or Version data", ""},
      {"major version", [](std::string& t) { t[24] = 4; }, "Cif::LoadTree",
       "Cif file header contains invalid Id or Version data", ""},
      {"minor version", [](std::string& t) { t[26] = 1; }, "Cif::LoadTree",
       "Cif file header contains invalid Id or Version data", ""},
      {"directory size 0", [](std::string& t) { Put32(t, t.size() - 4, 0); }, "CIF::Loadtree",
       "Unable to read number of files in Ciftree", ""},
      {"directory size huge", [](std::string& t) { Put32(t, t.size() - 4, 0xFFFFFFFF); }, "CIF::Loadtree",
       "Unable to seek to beginning of Ciftree header", ""},
      {"directory before the start",
       [](std::string& t) { Put32(t, t.size() - 4, static_cast<uint32_t>(t.size() - 3)); }, "CIF::Loadtree",
       "Unable to seek to beginning of Ciftree header", ""},
      {"entry count huge", [](std::string& t) { Put32(t, DirectoryStart(t), 0xFFFFFFFF); }, "CIF::Loadtree",
       "Unable to read Ciftree file offset table", ""},
      {"entry count one more", [](std::string& t) { Put32(t, DirectoryStart(t), 3); }, "CIF::Loadtree",
       "Unable to read Ciftree file offset table", ""},
      // An entry that is there but broken is named with what is wrong.
      {"offset past the end", [](std::string& t) { Put32(t, EntryAt(t, 0) + 64, 0xFFFFFFF0); }, nullptr,
       "Unable to read Cif file header", "A"},
      {"offset not on a header",
       [](std::string& t) { Put32(t, EntryAt(t, 0) + 64, static_cast<uint32_t>(OffsetOf(t, 1) + 50)); }, nullptr,
       "Cif file header contains invalid Id or Version data", "A"},
      {"data size huge", [](std::string& t) { Put32(t, DataSizeAt(t, 0), 0xFFFFFFFF); }, nullptr,
       "The entry claims 4294967295 bytes, more than a file of this kind may hold (64 MB)", "A"},
      {"data size one past the end",
       [](std::string& t) {
         // B's data begins 4 bytes behind its size field, and the reader counts what is left up to
         // the end of the file, directory included. The claim is therefore that whole remainder
         // plus one byte, the smallest size that cannot be read.
         Put32(t, DataSizeAt(t, 1), static_cast<uint32_t>(t.size() - (DataSizeAt(t, 1) + 4) + 1));
       },
       nullptr, "Unable to read Cif data", "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that damage does not add up.
    std::string tree = SampleTree();
    c.mutate(tree);
    const std::string path = Write("CIFTREE.DAT", tree);
    Cif cif;
    // Every message names the tree's file, and the entry where there is one.
    if (c.fatalModule) {
      EXPECT_FATAL(cif.LoadTree(path, true), c.fatalModule, std::string(c.message) + " - file " + path);
      continue;
    }
    ASSERT_TRUE(cif.LoadTree(path, true));
    EXPECT_FALSE(cif.ExtractFile("CIFTREE", c.file));
    EXPECT_EQ(cif.LastError(), std::string(c.message) + " - file " + c.file + " in " + path);
    // A damaged entry must not count as missing, since callers choose their warning by this.
    EXPECT_FALSE(cif.LastFileMissing());
  }
}

TEST_F(CifTest, FindFileReportsAHeaderItCannotRead) {
  std::string tree = SampleTree();
  // The offset is the file's length: seeking there succeeds, and it is the read of the header that
  // fails.
  Put32(tree, EntryAt(tree, 0) + 64, static_cast<uint32_t>(tree.size()));
  Cif cif;
  const std::string path = Write("CIFTREE.DAT", tree);
  ASSERT_TRUE(cif.LoadTree(path, true));
  FILE* file = nullptr;
  Cif::FileHeader header;
  EXPECT_FALSE(cif.FindFile("A", "CIFTREE", &file, header));
  EXPECT_EQ(cif.LastError(), "Unable to read Cif file header - file A in " + path);
  EXPECT_FALSE(cif.FindFile("A", "OTHER", &file, header));
  EXPECT_EQ(cif.LastError(), "File OTHER was not preloaded");
  EXPECT_FALSE(cif.FindFile("Z", "CIFTREE", &file, header));
  EXPECT_EQ(cif.LastError(), "Unable to find file Z in CIFTREE");
  // Works after the failed lookups, as each lookup seeks to its entry anew.
  ASSERT_TRUE(cif.FindFile("b", "ciftree", &file, header));
  char data[10];
  ASSERT_EQ(std::fread(data, 1, sizeof data, file), sizeof data);  // positioned on the data
  EXPECT_EQ(std::string(data, sizeof data), "bravo-data");
}

// Cuts the tree at every length, so its last four bytes, read as the directory size, can be any
// part of the contents. A cut tree may load or fail; what matters is that a fatal error comes from
// the tree code's own checks.
TEST_F(CifTest, TruncatedTreeNeverCrashes) {
  const std::string tree = SampleTree();
  for (size_t length = 0; length < tree.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string path = Write("CIFTREE.DAT", tree.substr(0, length));
    Cif cif;
    try {
      if (cif.LoadTree(path, true))
        for (const char* name : {"A", "B"}) cif.ExtractFile("CIFTREE", name);
    } catch (const FatalErrorRaised& fatal) {
      // A fatal error from another module, such as MemIterator, would mean that a size got past
      // the checks in LoadTree or FindIn.
      EXPECT_TRUE(IsTreeModule(fatal.module)) << fatal.module << ": " << fatal.message;
    }
  }
}

TEST_F(CifTest, TruncatedLooseFileAnswersNothing) {
  // A broken loose file is not passed over for the tree's copy.
  Write("CIFTREE.DAT", TreeOf({Packed("A", "in-tree")}));
  const std::string loose = LooseOf(Packed("A", "loose-data"));
  // The headers take 28 + 20 = 48 bytes and the data 10. Lengths 0 to 47 therefore fail on a
  // header and 48 to 57 on the data.
  const size_t headers = Cif::kArchiveHeaderSize + Cif::kFileHeaderSize;
  Cif cif;
  ASSERT_TRUE(cif.LoadTree((dir / "CIFTREE.DAT").string(), true));
  cif.SetLooseFiles({true, "", dir.string() + "/"});
  for (size_t length = 0; length < loose.size(); ++length) {
    SCOPED_TRACE(length);
    Write("A.CIF", loose.substr(0, length));
    EXPECT_FALSE(cif.ExtractFile("CIFTREE", "a"));
    EXPECT_EQ(cif.LastError(), (length < headers ? "Unable to read Cif file header - file A in "
                                                 : "Unable to read Cif data - file A in ") +
                                   (dir / "A.CIF").string());
  }
  // The whole file proves that the failures above came from the cuts and not from the setup.
  Write("A.CIF", loose);
  EXPECT_EQ(cif.ExtractFile("CIFTREE", "a"), "loose-data");
}

// What one entry may claim is bounded by what the caller reads, before
// anything is allocated: the file's length is no bound, as a file with a
// hole is as long as any claim and small on disk. The message names the
// archive's file, the entry and the size.
TEST_F(CifTest, AnEntryClaimingMoreThanItsKindMayHoldIsRefusedUnread) {
  constexpr uint32_t kMB = 1u << 20;
  // The pairs sit on the limit: 64 MB is read as a script and one byte more is refused, yet that
  // same size passes as a picture. This shows that the limit follows the content asked for and not
  // the entry.
  struct Case {
    bool loose;
    Cif::Content content;
    uint32_t claim;
    const char* refusal;  // null: read whole
  } cases[] = {
      {false, Cif::Content::kScript, 64 * kMB + 1, "more than a script may hold (64 MB)"},
      {false, Cif::Content::kScript, 64 * kMB, nullptr},
      {false, Cif::Content::kPicture, 64 * kMB + 1, nullptr},
      {false, Cif::Content::kPicture, 257 * kMB + 1, "more than a picture may hold (257 MB)"},
      {false, Cif::Content::kData, 64 * kMB + 1, "more than a file of this kind may hold (64 MB)"},
      {true, Cif::Content::kScript, 0xE0000000u, "more than a script may hold (64 MB)"},
      {true, Cif::Content::kData, 64 * kMB + 1, "more than a file of this kind may hold (64 MB)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.claim) + (c.loose ? " loose" : " in a tree"));
    const fs::path path = dir / (c.loose ? "BOOT_SC.CIF" : "CIFTREE.DAT");
    // Removes what an earlier loose case left behind, so each case has only its own source.
    fs::remove(dir / "BOOT_SC.CIF");
    if (c.loose) sparse_cif::WriteLoose(path, c.claim);
    else sparse_cif::WriteTree(path, "BOOT_SC", c.claim);
    Cif cif;
    cif.SetLooseFiles({c.loose, "", dir.string() + "/"});
    if (!c.loose) {
      ASSERT_TRUE(cif.LoadTree(path.string(), true));
    }
    Cif::FileHeader header;
    const std::optional<std::string> bytes = cif.ExtractFile("CIFTREE", "Boot_SC", &header, c.content);
    // Holds for refused entries too, because the header is handed out before the size is judged.
    EXPECT_EQ(header.dataSize, c.claim);
    if (!c.refusal) {
      ASSERT_TRUE(bytes) << cif.LastError();
      // Reads the full claim back, so the accepted cases really allocate it: up to 64 MB and one
      // byte.
      EXPECT_EQ(bytes->size(), c.claim);
      continue;
    }
    EXPECT_FALSE(bytes);
    EXPECT_FALSE(cif.LastFileMissing());
    EXPECT_EQ(cif.LastError(), "The entry claims " + std::to_string(c.claim) + " bytes, " + c.refusal +
                                   " - file BOOT_SC in " + path.string());
  }
}

// Opens loose files that fail at different stages, since each early return has to close its file.
TEST_F(CifTest, FilesAreClosed) {
  const std::string good = LooseOf(Packed("", "data"));
  std::string badMagic = good;
  badMagic[0] = 'X';
  std::string sizePastEnd = good;
  // Byte 28 + 16 = 44 is the data size; it now claims 1000 where 4 bytes follow.
  Put32(sizePastEnd, Cif::kArchiveHeaderSize + 16, 1000);
  Write("GOOD.CIF", good);
  Write("MAGIC.CIF", badMagic);
  // Keeps the whole archive header but only 3 bytes of the file header, so the first check passes
  // and the second read fails.
  Write("SHORT.CIF", good.substr(0, Cif::kArchiveHeaderSize + 3));
  Write("PASTEND.CIF", sizePastEnd);
  Write("CIFTREE.DAT", SampleTree());
  Write("ROOM.DAT", SampleTree());

  // Counted before the Cif exists, so the final count shows that its destructor closed both trees.
  const size_t before = OpenDescriptors();
  {
    Cif cif;
    // Without the trailing separator the path has to be joined with one, or GOOD would not be
    // found.
    cif.SetLooseFiles({true, "", dir.string()});  // no trailing separator
    ASSERT_TRUE(cif.LoadTree((dir / "CIFTREE.DAT").string(), true));
    ASSERT_TRUE(cif.LoadTree((dir / "ROOM.DAT").string(), true));
    EXPECT_EQ(OpenDescriptors(), before + 2);  // trees stay open
    EXPECT_EQ(cif.ExtractFile("CIFTREE", "GOOD"), "data");
    // An empty tree name looks in the loose folder itself. MISSING has no loose file, so it goes
    // on to the trees and fails there.
    for (const char* name : {"MAGIC", "SHORT", "PASTEND", "MISSING"}) EXPECT_FALSE(cif.ExtractFile("", name)) << name;
    EXPECT_EQ(OpenDescriptors(), before + 2);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

// A tree whose picture entry holds a malformed JPEG: each entry fails with
// a warning naming it, and the decoder frees everything it made (the
// sanitizer build finds a leak).
TEST_F(CifTest, AMalformedPictureEntryFailsWithAWarningAndLeaksNothing) {
  std::ifstream in(QV_SOURCE_DIR "/fuzz/hostile/jpeg-entry-leaks-in-decoder.bin", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // An absent input would be read as zero bytes, so checking the size stops the test here instead
  // of letting it fail later for another reason.
  ASSERT_EQ(bytes.size(), 1204u);
  WarningLog warnings;
  Cif cif;
  ASSERT_TRUE(cif.LoadTree(Write("HOSTILE.DAT", bytes), true));
  // The names come from the tree's own directory, so the test does not have to spell them out,
  // control bytes included.
  const std::vector<std::string> names = cif.FileNames("HOSTILE");
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    const size_t before = warnings.Warnings().size();
    EXPECT_FALSE(LoadArchivePicture(cif, name, "HOSTILE")) << name;
    // Exactly one more warning: a failure must be neither silent nor reported twice.
    ASSERT_EQ(warnings.Warnings().size(), before + 1) << name;
    // Named as shown: its control bytes written out.
    EXPECT_NE(warnings.Warnings().back().find(platform::PrintableText(name)), std::string::npos)
        << warnings.Warnings().back();
  }
}

}  // namespace
