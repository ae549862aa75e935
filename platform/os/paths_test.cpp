/*
 * Checks the path helpers with tables of names, a small folder tree on disk and set values of the
 * environment variables. The tree tests ask for one file in several spellings and expect the name
 * as it stands on disk, so they need a case-sensitive file system.
 */
#include "platform/os/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "scoped_variable.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

class TempTree : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "Data" / "CifTree");
    std::ofstream(root / "Data" / "CifTree" / "Boot_SC.lua") << "x";
  }
  TempFolder temp{"qv_paths"};
  // Declared after temp, because members are initialised in declaration order and this one reads
  // temp.Path().
  const fs::path root = temp.Path();
};

TEST(NormalizePath, BackslashesAndDriveLetters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\Games\\Data\\x.lua", "/Games/Data/x.lua"},
      {"d:relative\\file", "relative/file"},
      {"\\Ciftree\\", "/Ciftree/"},
      {"plain/unix/path", "plain/unix/path"},
      {"1:notadrive", "1:notadrive"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::NormalizePath(c.in), c.out) << c.in;
}

TEST_F(TempTree, ResolvesEachComponentIgnoringCase) {
  std::string want = (root / "Data" / "CifTree" / "Boot_SC.lua").string();
  EXPECT_EQ(platform::ResolvePath(want), want);
  EXPECT_EQ(platform::ResolvePath(root.string() + "/DATA/ciftree/BOOT_sc.LUA"), want);
  EXPECT_EQ(platform::ResolvePath(root.string() + "\\data\\CIFTREE\\boot_sc.lua"), want);
}

// Two files now differ only in case. The path as written exists, so ResolvePath returns it before
// listing a folder.
TEST_F(TempTree, ExactMatchWinsOverAnotherCase) {
  std::ofstream(root / "Data" / "CifTree" / "boot_sc.lua") << "y";
  std::string exact = (root / "Data" / "CifTree" / "boot_sc.lua").string();
  EXPECT_EQ(platform::ResolvePath(exact), exact);
}

// "data" would match "Data", but "nothing" has no entry there. The partly corrected path is
// dropped and the normalised one comes back.
TEST_F(TempTree, MissingFileKeepsTheNormalisedName) {
  std::string asked = root.string() + "\\data\\nothing\\here.lua";
  EXPECT_EQ(platform::ResolvePath(asked), platform::NormalizePath(asked));
}

TEST(UserFolder, FollowsXdgDataHomeElseHome) {
  ScopedVariable home("HOME", "/home/player");
  {
    ScopedVariable xdg("XDG_DATA_HOME", "/tmp/xdg");
    EXPECT_EQ(platform::UserFolder("My Game"), "/tmp/xdg/My Game");
  }
  // Without a leading slash the value is passed over, so the result is built on HOME.
  ScopedVariable relative("XDG_DATA_HOME", "relative/ignored");
  EXPECT_EQ(platform::UserFolder("My Game"), "/home/player/.local/share/My Game");
}

TEST(BaseName, StripsFolderAndExtension) {
  EXPECT_EQ(platform::BaseName("C:\\games\\save\\Slot 1.sav"), "Slot 1.sav");
  // Only the last dot counts, so the inner ".1" stays.
  EXPECT_EQ(platform::StripExtension(platform::BaseName("/a/b/Slot.1.sav")), "Slot.1");
  EXPECT_EQ(platform::StripExtension("noext"), "noext");
}

}  // namespace
