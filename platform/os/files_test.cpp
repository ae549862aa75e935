/*
 * Exercises the file helpers against a real temporary folder, one per test. The tests build their
 * starting state with the standard library, call the helper, then check both its answer and what
 * is left in the folder. Counting entries with ListFolder is how they notice a forgotten
 * temporary. The stream tests at the end cover positions inside a regular file and streams that
 * have no such file under them.
 */
#include "platform/os/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  // Uses EXPECT, so a failed read is recorded and the test carries on with whatever was read.
  std::string Read(const fs::path& p) {
    std::string s;
    EXPECT_TRUE(platform::ReadWholeFile(p.string(), s));
    return s;
  }
  TempFolder temp{"qv_files"};
  // Initialised from `temp`, so it must stay declared after it.
  const fs::path dir = temp.Path();
};

TEST_F(FilesTest, AtomicReplaceWritesAndLeavesNoTemporary) {
  std::string path = (dir / "Game.sav").string();
  ASSERT_TRUE(platform::ReplaceFileAtomically(path, "first"));
  // The explicit length of 7 keeps the embedded null byte; built from the bare literal, the string
  // would end at "sec". The second write also covers replacing a file that exists.
  ASSERT_TRUE(platform::ReplaceFileAtomically(path, std::string("sec\0ond", 7)));
  EXPECT_EQ(Read(path), std::string("sec\0ond", 7));
  // One entry means that both temporaries were renamed away.
  EXPECT_EQ(platform::ListFolder(dir.string()).size(), 1u);
}

TEST_F(FilesTest, FailedReplaceKeepsTheOldFile) {
  // The target is a non-empty folder: the rename must fail and nothing change.
  fs::create_directories(dir / "busy" / "inside");
  EXPECT_FALSE(platform::ReplaceFileAtomically((dir / "busy").string(), "data"));
  EXPECT_TRUE(fs::is_directory(dir / "busy" / "inside"));
  // Only "busy" remains, so the temporary was removed after the failed rename.
  EXPECT_EQ(platform::ListFolder(dir.string()).size(), 1u);
  // Fails earlier, at mkstemp, because the parent folder does not exist.
  EXPECT_FALSE(platform::ReplaceFileAtomically((dir / "missing" / "x").string(), "data"));
}

TEST_F(FilesTest, RenameRefusesToReplace) {
  std::ofstream(dir / "a") << "A";
  std::ofstream(dir / "b") << "B";
  EXPECT_FALSE(platform::RenameWithoutReplace((dir / "a").string(), (dir / "b").string()));
  EXPECT_EQ(Read(dir / "b"), "B");
  // A refused rename must leave the source as well as the target.
  EXPECT_EQ(Read(dir / "a"), "A");
  EXPECT_TRUE(platform::RenameWithoutReplace((dir / "a").string(), (dir / "c").string()));
  EXPECT_EQ(Read(dir / "c"), "A");
  EXPECT_FALSE(fs::exists(dir / "a"));
}

TEST_F(FilesTest, ListingHasNamesKindsAndTimes) {
  std::ofstream(dir / "b.sav") << "12345";
  fs::create_directories(dir / "a");
  // Set back 48 hours, so the check below for a gap of more than 24 has a wide margin over the
  // folder's fresh time.
  fs::last_write_time(dir / "b.sav", fs::file_time_type::clock::now() - std::chrono::hours(48));
  auto entries = platform::ListFolder(dir.string());
  ASSERT_EQ(entries.size(), 2u);
  // readdir promises no order; the sort by name puts "a" before "b.sav".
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
  // The second call finds the folder and returns early with true.
  EXPECT_TRUE(platform::MakeFolders(deep));
  std::ofstream(dir / "file") << "f";
  // mkdir on "file" gives EEXIST, which is tolerated, and the step below it then fails because
  // "file" is no folder.
  EXPECT_FALSE(platform::MakeFolders((dir / "file" / "sub").string()));
}

TEST_F(FilesTest, ReadableFilesAreRegularFilesThatOpen) {
  std::ofstream(dir / "plain") << "p";
  std::ofstream(dir / "locked") << "l";
  ::chmod((dir / "locked").string().c_str(), 0);
  fs::create_directories(dir / "folder");
  struct Case {
    const char* name;
    bool regular, readable;
  } cases[] = {
      {"plain", true, true},
      // Permissions do not stop root.
      {"locked", true, ::geteuid() == 0},
      {"folder", false, false},
      {"missing", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    // The two answers differ for "locked": stat needs no read permission on the file itself, while
    // opening it does.
    EXPECT_EQ(platform::IsRegularFile(path), c.regular);
    EXPECT_EQ(platform::IsReadableFile(path), c.readable);
  }
  ::chmod((dir / "locked").string().c_str(), 0644);
}

TEST_F(FilesTest, BytesLeftCountFromTheStreamsOwnPosition) {
  const std::string path = (dir / "ten").string();
  std::ofstream(path, std::ios::binary) << "0123456789";
  struct Case {
    const char* what;
    long seekTo;   // -1: read 3 bytes from the start instead
    int64_t left;
  } cases[] = {
      {"at the start", 0, 10},
      {"in the middle", 4, 6},
      // The stream has read ahead into its buffer; only its position counts.
      {"after reading", -1, 7},
      {"at the end", 10, 0},
      {"past the end", 25, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opened anew for each case, so every position is counted from 0.
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    if (c.seekTo >= 0) {
      ASSERT_EQ(std::fseek(f, c.seekTo, SEEK_SET), 0);
    } else {
      char bytes[3];
      // Three of ten bytes are consumed, so 7 are left however much the stream has buffered.
      ASSERT_EQ(std::fread(bytes, 1, 3, f), 3u);
    }
    EXPECT_EQ(platform::BytesLeftInFile(f), c.left);
    std::fclose(f);
  }
}

TEST_F(FilesTest, BytesLeftAreUnknownOutsideRegularFiles) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  FILE* pipeEnd = ::fdopen(ends[0], "rb");
  ASSERT_NE(pipeEnd, nullptr);
  // A pipe has a descriptor, but it is not a regular file.
  EXPECT_EQ(platform::BytesLeftInFile(pipeEnd), -1);
  // Closes ends[0] with the stream, which leaves only the write end to close by hand.
  std::fclose(pipeEnd);
  ::close(ends[1]);

  char text[] = "in memory";
  FILE* memory = ::fmemopen(text, sizeof text, "rb");
  ASSERT_NE(memory, nullptr);
  // A memory stream has no descriptor, so fileno gives -1 and the helper stops there.
  EXPECT_EQ(platform::BytesLeftInFile(memory), -1);
  std::fclose(memory);
}

}  // namespace
