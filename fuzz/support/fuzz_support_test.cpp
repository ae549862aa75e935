// The fuzz targets' scratch folder.
#include "fuzz_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// The scratch folder is named by the process id: what a process that ended
// without removing its folder (a crash, an abort on a finding, a kill) left
// under that name meets a later process with the same id, whose own files
// (the script target's links to the sample game) then cannot be made.
TEST(ScratchFolderTest, WhatAnEarlierProcessLeftUnderTheNameIsGone) {
  const fs::path folder = fs::temp_directory_path() / ("qv_fuzz_support_test_" + std::to_string(::getpid()));
  struct Case {
    const char* left;
    std::function<void()> make;
  } cases[] = {
      {"nothing", [] {}},
      {"a folder of files and links",
       [&] {
         fs::create_directories(folder / "game" / "Ciftree");
         fs::create_symlink("/nowhere", folder / "game" / "Video");
         std::ofstream(folder / "game" / "game.INI") << "[Settings]\n";
       }},
      {"a file", [&] { std::ofstream(folder) << "not a folder"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    fs::remove_all(folder);
    c.make();
    ASSERT_TRUE(fuzz::MakeEmptyFolder(folder));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    // The target's own files can be made there now.
    EXPECT_TRUE(fs::create_directories(folder / "game" / "Ciftree"));
    fs::create_symlink("/nowhere", folder / "game" / "Video");
  }
  fs::remove_all(folder);
}

}  // namespace
