/*
 * Packs small scratch folders with PackTree, PackLoose and the command line program, and reads the
 * results back through the Cif reader, so that writer and reader are checked against each other.
 * The fixture gives each test its own folder, with the sources under "in" and the outputs beside
 * it. AddSampleFiles writes the sources and returns the entries they must become; ExpectExtracts
 * compares that table with what the reader yields, which holds the tree and the loose files to the
 * same expectations. Refusals are checked by a fragment of their message, and the program by its
 * exit code.
 */
#include "folder_packer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "archive/cif.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  // Binary mode, here and in Add, keeps the bytes exact: the tests compare whole contents,
  // embedded zeros included.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A picture file of the given size made by SDL; `format` decides the alpha channel.
std::string Picture(int width, int height, uint32_t format, bool bmp, const fs::path& scratch) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
  EXPECT_NE(surface, nullptr);
  // Alpha 128 makes the RGBA32 picture truly translucent; a format without an alpha channel drops
  // the value.
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 10, 20, 30, 128));
  // Both writers return 0 on success.
  EXPECT_EQ(bmp ? SDL_SaveBMP(surface, scratch.c_str()) : IMG_SavePNG(surface, scratch.c_str()), 0);
  SDL_FreeSurface(surface);
  std::string bytes = ReadFile(scratch);
  // The next call may use the same scratch path, so the file goes as soon as its bytes are in
  // memory.
  fs::remove(scratch);
  return bytes;
}

// A file of the fuzz targets' hostile inputs.
std::string Hostile(const char* name) { return ReadFile(fs::path(QV_SOURCE_DIR) / "fuzz" / "hostile" / name); }

// An uncompressed 32-bit TGA (no magic: only its extension says what it is).
std::string Tga(uint16_t width, uint16_t height) {
  // The header is 18 bytes; its zeros stand for no image id and no colour map. Sizes are stored
  // low byte first.
  std::string bytes(18, '\0');
  bytes[2] = 2;  // true colour
  bytes[12] = static_cast<char>(width & 0xFF);
  bytes[13] = static_cast<char>(width >> 8);
  bytes[14] = static_cast<char>(height & 0xFF);
  bytes[15] = static_cast<char>(height >> 8);
  bytes[16] = 32;
  bytes[17] = 8;  // 8 alpha bits
  // Four bytes a pixel: Tga(2, 6) is 18 + 2 * 6 * 4 = 66 bytes long.
  bytes.append(size_t(width) * height * 4, '\x7F');
  return bytes;
}

class FolderPackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("qv_cifpack_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run that ended before TearDown may have left under the same name.
    fs::remove_all(dir);
    fs::create_directories(dir / "in");
  }
  void TearDown() override { fs::remove_all(dir); }

  void Add(const std::string& name, const std::string& bytes) {
    // A name may hold a sub-folder ("sub/Nested.lua"), which must exist before the file can be
    // opened.
    fs::create_directories((dir / "in" / name).parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // packer reads it.
    std::ofstream(dir / "in" / name, std::ios::binary) << bytes;
  }

  // A sample game folder; the expected entries by name.
  struct Expected {
    std::string bytes;
    Cif::FileHeader header;
  };
  std::map<std::string, Expected> AddSampleFiles() {
    // The pictures share the scratch file "p", one after the other, as a braced list is evaluated
    // in order; it lies outside "in" and so is never packed. DATA gives its length of 8 because a
    // plain literal would end at its first zero byte.
    std::map<std::string, Expected> want = {
        {"BOOT_SC", {"-- boot\nBootInit{}\n", {}}},
        {"RIRU", {"WindowInit{Title='x'}", {}}},
        {"DATA", {std::string("\0\1\2\0zero", 8), {}}},
        {"EMPTY", {"", {}}},
        {"ALPHA", {Picture(5, 3, SDL_PIXELFORMAT_RGBA32, false, dir / "p"), {2, 5, 3, 1, 0}}},
        {"OPAQUE", {Picture(4, 2, SDL_PIXELFORMAT_RGB888, false, dir / "p"), {2, 4, 2, 0, 0}}},
        {"PLAIN", {Picture(3, 7, SDL_PIXELFORMAT_RGB888, true, dir / "p"), {2, 3, 7, 0, 0}}},
        {"CORNER", {Tga(2, 6), {2, 2, 6, 1, 0}}},
    };
    // The keys must match the table above: `want[...]` would quietly insert an empty entry for a
    // misspelt one. The file names mix cases to check that names are upper-cased and that picture
    // extensions match in any case.
    Add("Boot_SC.lua", want["BOOT_SC"].bytes);
    Add("riru.LUA", want["RIRU"].bytes);
    Add("data.bin", want["DATA"].bytes);
    Add("Empty", want["EMPTY"].bytes);
    Add("Alpha.png", want["ALPHA"].bytes);
    Add("opaque.PNG", want["OPAQUE"].bytes);
    Add("Plain.bmp", want["PLAIN"].bytes);
    Add("Corner.tga", want["CORNER"].bytes);
    Add("sub/Nested.lua", "skipped");
    Add(".hidden", "skipped");
    // Filled in last, since the length of an encoded picture is known only once it is made;
    // BOOT_SC gets 19, CORNER 66.
    for (auto& [name, expected] : want) expected.header.dataSize = static_cast<uint32_t>(expected.bytes.size());
    return want;
  }

  void ExpectExtracts(Cif& cif, const std::map<std::string, Expected>& want) {
    for (const auto& [name, expected] : want) {
      SCOPED_TRACE(name);
      Cif::FileHeader header;
      std::optional<std::string> got = cif.ExtractFile("CIFTREE", name, &header);
      // A failed ASSERT leaves this helper only, so the entries after it go unchecked while the
      // calling test runs on.
      ASSERT_TRUE(got) << cif.LastError();
      EXPECT_EQ(*got, expected.bytes);
      EXPECT_EQ(header.kind, expected.header.kind);
      EXPECT_EQ(header.width, expected.header.width);
      EXPECT_EQ(header.height, expected.header.height);
      EXPECT_EQ(header.flag, expected.header.flag);
      EXPECT_EQ(header.dataSize, expected.header.dataSize);
    }
    // Names the skipped files could have got if packed; the empty one is what ".hidden" leaves
    // when everything from its dot counts as extension.
    for (const char* skipped : {"NESTED", "SUB", "", "HIDDEN"}) EXPECT_FALSE(cif.ExtractFile("CIFTREE", skipped));
  }

  fs::path dir;
};

// The reader is asked for "CIFTREE", the tree file's name without its extension.
TEST_F(FolderPackerTest, TreeExtractsByteForByte) {
  auto want = AddSampleFiles();
  std::string error;
  ASSERT_TRUE(cifpack::PackTree((dir / "in").string(), (dir / "CIFTREE.DAT").string(), error)) << error;
  Cif cif;
  ASSERT_TRUE(cif.LoadTree((dir / "CIFTREE.DAT").string(), true));
  ExpectExtracts(cif, want);
}

// No tree is loaded here, so each entry has to come from the loose files. Neither "out" nor
// "out/loose" exists beforehand: PackLoose must make both.
TEST_F(FolderPackerTest, LooseFilesExtractByteForByte) {
  auto want = AddSampleFiles();
  std::string error;
  ASSERT_TRUE(cifpack::PackLoose((dir / "in").string(), (dir / "out/loose").string(), error)) << error;
  EXPECT_TRUE(fs::exists(dir / "out/loose/BOOT_SC.CIF"));
  Cif cif;
  cif.SetLooseFiles({true, "", (dir / "out/loose/").string()});
  ExpectExtracts(cif, want);
}

TEST_F(FolderPackerTest, RefusesWhatTheEngineCouldNotFind) {
  // One row per folder to pack. The rows of 63 and 64 characters, and of tree names of 32 and 33,
  // sit on either side of a limit; the extension does not count towards it.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string tree;
    const char* error;  // null: packs
  } cases[] = {
      {"63 characters", {{std::string(63, 'n') + ".lua", "x"}}, "CIFTREE.DAT", nullptr},
      {"64 characters", {{std::string(64, 'n') + ".lua", "x"}}, "CIFTREE.DAT", "at most 63"},
      {"same name twice", {{"Room.lua", "a"}, {"ROOM.txt", "b"}}, "CIFTREE.DAT", "also named ROOM"},
      {"not code page 1252", {{"\xE2\x86\x92.lua", "x"}}, "CIFTREE.DAT", "code page 1252"},
      {"code page 1252", {{"Caf\xC3\xA9.lua", "x"}}, "CIFTREE.DAT", nullptr},
      {"broken picture", {{"Broken.png", "not a picture"}}, "CIFTREE.DAT", "Broken.png: cannot decode"},
      // Pictures that broke the image library's readers: the engine's decoder
      // refuses them as the engine would.
      {"68 bytes claiming 65535 x 65535", {{"Huge.png", Hostile("png-claims-65535-square.png")}}, "CIFTREE.DAT",
       "Huge.png: cannot decode the picture: The picture's size 65535 x 65535 is out of range"},
      {"GIF the image library frees wrongly", {{"Bad.gif", Hostile("gif-bad-free-picture.gif")}}, "CIFTREE.DAT",
       "Bad.gif: cannot decode the picture"},
      {"tree name of 32", {}, std::string(32, 'T') + ".DAT", nullptr},
      {"tree name of 33", {}, std::string(33, 'T') + ".DAT", "1 to 32 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case from an empty folder: a refused file left behind would make the later cases
    // fail too. The two tree name cases add no files, so an empty folder must pack as well.
    fs::remove_all(dir / "in");
    fs::create_directories(dir / "in");
    for (const auto& [name, bytes] : c.files) Add(name, bytes);
    std::string error;
    bool packed = cifpack::PackTree((dir / "in").string(), (dir / c.tree).string(), error);
    if (!c.error) {
      EXPECT_TRUE(packed) << error;
    } else {
      EXPECT_FALSE(packed);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
  std::string error;
  EXPECT_FALSE(cifpack::PackTree((dir / "missing").string(), (dir / "CIFTREE.DAT").string(), error));
  EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
}

// On disk the accented letter is the two UTF-8 bytes C3 A9; in code page 1252 it is the single
// byte E9, which the lookup uses.
TEST_F(FolderPackerTest, CodePage1252NamesAreStoredAsTheEngineSpellsThem) {
  Add("Caf\xC3\xA9.lua", "x");  // UTF-8 on disk
  std::string error;
  ASSERT_TRUE(cifpack::PackTree((dir / "in").string(), (dir / "CIFTREE.DAT").string(), error)) << error;
  Cif cif;
  ASSERT_TRUE(cif.LoadTree((dir / "CIFTREE.DAT").string(), true));
  EXPECT_EQ(cif.ExtractFile("CIFTREE", "caf\xE9"), "x");
}

TEST_F(FolderPackerTest, CommandLine) {
  auto run = [&](const std::string& arguments) {
    // std::system returns a wait status, not the exit code, hence the macros; -1 marks a run that
    // did not exit normally. The shell splits the arguments, so the paths must hold no spaces.
    int status = std::system((std::string(CIFPACK_PROGRAM) + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  Add("Boot_SC.lua", "x");
  const std::string in = (dir / "in").string();
  EXPECT_EQ(run(""), 2);
  // With three arguments in all, the leading '-' keeps "--loose" from being taken for the folder
  // to pack, so this is a usage error (2).
  EXPECT_EQ(run("--loose " + in), 2);
  EXPECT_EQ(run(in + " " + (dir / "CIFTREE.DAT").string()), 0);
  EXPECT_EQ(run("--loose " + in + " " + (dir / "loose").string()), 0);
  EXPECT_EQ(run((dir / "missing").string() + " " + (dir / "X.DAT").string()), 1);
  EXPECT_TRUE(fs::exists(dir / "CIFTREE.DAT"));
  EXPECT_TRUE(fs::exists(dir / "loose/BOOT_SC.CIF"));
  // The failed run (exit code 1) must not leave a tree behind.
  EXPECT_FALSE(fs::exists(dir / "X.DAT"));
}

}  // namespace
