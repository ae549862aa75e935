#include "platform/os/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  std::string Read(const fs::path& p) {
    std::string s;
    EXPECT_TRUE(platform::ReadWholeFile(p.string(), s));
    return s;
  }
  TempFolder temp{"qv_files"};
  const fs::path dir = temp.Path();
};

TEST_F(FilesTest, AtomicReplaceWritesAndLeavesNoTemporary) {
  std::string path = (dir / "Game.sav").string();
  ASSERT_TRUE(platform::ReplaceFileAtomically(path, "first"));
  ASSERT_TRUE(platform::ReplaceFileAtomically(path, std::string("sec\0ond", 7)));
  EXPECT_EQ(Read(path), std::string("sec\0ond", 7));
  EXPECT_EQ(platform::ListFolder(dir.string()).size(), 1u);
}

TEST_F(FilesTest, FailedReplaceKeepsTheOldFile) {
  // The target is a non-empty folder: the rename must fail and nothing change.
  fs::create_directories(dir / "busy" / "inside");
  EXPECT_FALSE(platform::ReplaceFileAtomically((dir / "busy").string(), "data"));
  EXPECT_TRUE(fs::is_directory(dir / "busy" / "inside"));
  EXPECT_EQ(platform::ListFolder(dir.string()).size(), 1u);
  EXPECT_FALSE(platform::ReplaceFileAtomically((dir / "missing" / "x").string(), "data"));
}

TEST_F(FilesTest, RenameRefusesToReplace) {
  std::ofstream(dir / "a") << "A";
  std::ofstream(dir / "b") << "B";
  EXPECT_FALSE(platform::RenameWithoutReplace((dir / "a").string(), (dir / "b").string()));
  EXPECT_EQ(Read(dir / "b"), "B");
  EXPECT_EQ(Read(dir / "a"), "A");
  EXPECT_TRUE(platform::RenameWithoutReplace((dir / "a").string(), (dir / "c").string()));
  EXPECT_EQ(Read(dir / "c"), "A");
  EXPECT_FALSE(fs::exists(dir / "a"));
}

TEST_F(FilesTest, ListingHasNamesKindsAndTimes) {
  std::ofstream(dir / "b.sav") << "12345";
  fs::create_directories(dir / "a");
  fs::last_write_time(dir / "b.sav", fs::file_time_type::clock::now() - std::chrono::hours(48));
  auto entries = platform::ListFolder(dir.string());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "a");
  EXPECT_TRUE(entries[0].isFolder);
  EXPECT_EQ(entries[1].name, "b.sav");
  EXPECT_FALSE(entries[1].isFolder);
  EXPECT_EQ(entries[1].size, 5);
  EXPECT_LT(entries[1].modifiedSeconds, entries[0].modifiedSeconds - 24 * 3600);
  EXPECT_TRUE(platform::ListFolder((dir / "none").string()).empty());
}

TEST_F(FilesTest, ReadWholeFileRefusesFolders) {
  std::string out;
  EXPECT_FALSE(platform::ReadWholeFile(dir.string(), out));
  EXPECT_FALSE(platform::ReadWholeFile((dir / "none").string(), out));
}

TEST_F(FilesTest, MakeFoldersCreatesParents) {
  std::string deep = (dir / "x" / "y" / "z").string();
  EXPECT_TRUE(platform::MakeFolders(deep));
  EXPECT_TRUE(platform::IsFolder(deep));
  EXPECT_TRUE(platform::MakeFolders(deep));
  std::ofstream(dir / "file") << "f";
  EXPECT_FALSE(platform::MakeFolders((dir / "file" / "sub").string()));
}

}  // namespace
