// Saves that are cut short or cannot be written: a kill while a save is
// written leaves nothing behind for long, a saved-games folder that is
// missing is made, and an attic that cannot be written at exit is reported.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "load_save_fixture.h"
#include "lua_script.h"

namespace {

using load_save_testing::LoadSaveFixture;
namespace fs = std::filesystem;

using SaveDurability = LoadSaveFixture;

// Sorted because a directory iterator promises no order, and the results are compared as whole
// lists.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A child writes a save, and the file-size limit kills it part-way (SIGXFSZ
// left at its default, which ends the process) as a kill from outside
// would: its temporary stays. The next manager to open the folder removes
// that, and only temporaries of saves and of the attic.
TEST_F(SaveDurability, WhatAKilledSaveLeftIsRemovedWhenTheFolderIsOpened) {
  CLoadSave& m = Make();
  m.GameStore().SetChunk(std::make_unique<OutputBuffer>("a"), "Hero");
  ASSERT_TRUE(m.SaveGame("Slot", false));
  // Kept to prove at the end that the cut-short save did not touch the old file.
  const std::string before = FileBytes(SavePath("Slot"));
  // Makes the next save differ from the one on disk and adds 100000 bytes, so it runs well past
  // the 150000-byte limit set below.
  auto big = std::make_unique<OutputBuffer>("big");
  big->AppendBytes(std::string(100000, 'b').data(), 100000);
  m.GameStore().SetChunk(std::move(big), "Big");

  // One save replaces an existing file and one makes a new file; both must leave only a temporary
  // behind.
  for (const char* name : {"Slot", "Other"}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // No core file, which the kill could otherwise leave among the files.
      rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      ::signal(SIGXFSZ, SIG_DFL);
      // In bytes. Set in the child only, so the parent can go on writing files of any size.
      rlimit limit{150000, 150000};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      m.SaveGame(name, false);
      // Reached only if the save was not killed. It ends the child without running destructors or
      // the rest of the tests, and the parent then fails on the exit status.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not cut short";
  }
  std::vector<std::string> left;
  for (const std::string& name : Names(folder))
    if (name.find(".tmp") != std::string::npos) left.push_back(name);
  ASSERT_EQ(left.size(), 2u) << "each killed save leaves its temporary";

  // Near misses that must survive: another extension, no ending after ".tmp", five characters
  // instead of six, a dash among the six, and a ".bak" file.
  const std::vector<std::string> others = {"Notes.txt.tmpAbC123", "Slot.sav.tmp", "Slot.sav.tmp12345", "Slot.sav.tmpAb-123",
                                           "Slot.bak.tmpAbC123"};
  for (const std::string& other : others) std::ofstream(folder / other) << "not ours";
  // "Folder" has six letters and so fits the pattern of a temporary; it must stay because it is a
  // folder.
  const fs::path nested = folder / "Slot.sav.tmpFolder";
  fs::create_directory(nested);
  // Changes the first manager's attic. No write is called here, yet Attic.att is expected below:
  // replacing the manager has to write it.
  m.AtticStore().SetChunk(std::make_unique<OutputBuffer>("a"), "Seen");
  std::ofstream(folder / "Attic.att.tmpQwErTy") << "cut short";

  // Opening the folder is what clears it: the two killed saves and the attic's temporary are gone,
  // and nothing else is.
  Make();
  std::vector<std::string> expected = others;
  expected.push_back("Attic.att");
  expected.push_back("Slot.sav");
  expected.push_back("Slot.sav.tmpFolder");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(folder), expected);
  EXPECT_EQ(FileBytes(SavePath("Slot")), before) << "the save a kill cut short left the old one whole";
}

TEST_F(SaveDurability, AMissingSavedGamesFolderIsMadeOrSavingIsSaidToBeOffOnce) {
  WarningLog warnings;
  // The loop points the fixture's folder elsewhere, so the original is kept to be put back.
  const fs::path base = folder;
  struct {
    const char* what;
    fs::path saves;
    bool made;
  } cases[] = {
      {"missing", base / "Program" / "Save", true},
      {"under a file", base / "plain" / "Save", false},
  };
  // A plain file in the middle of the path, so that making the folder below it fails with "Not a
  // directory".
  std::ofstream(base / "plain") << "a file, not a folder";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    folder = c.saves;
    // Counted before the manager is made, since the warning may come at that point or at the first
    // save.
    const size_t warned = warnings.Warnings().size();
    CLoadSave& m = Make();
    EXPECT_EQ(fs::is_directory(c.saves), c.made);
    EXPECT_EQ(m.SaveGame("First", false), c.made) << m.LastError();
    // A second save shows that the warning is not repeated, while the result is still reported.
    EXPECT_EQ(m.SaveGame("Second", false), c.made) << m.LastError();
    if (c.made) {
      EXPECT_EQ(warnings.Warnings().size(), warned);
    } else {
      // Exactly one warning for the start and two failed saves together.
      ASSERT_EQ(warnings.Warnings().size(), warned + 1) << warnings.All();
      EXPECT_NE(warnings.Warnings().back().find("Games cannot be saved: the saved-games folder '" + c.saves.string() +
                                                "' cannot be made: Not a directory"),
                std::string::npos)
          << warnings.Warnings().back();
      // The caller still learns of a failed save through LastError, even when no new warning is
      // given.
      EXPECT_NE(m.LastError().find("could not be written"), std::string::npos) << m.LastError();
    }
    // The manager goes before the folder it was made for changes.
    manager.reset();
  }
  folder = base;
}

TEST_F(SaveDurability, AnAtticThatCannotBeWrittenAtExitFailsOnceOnStderr) {
  WarningLog warnings;
  CLoadSave& m = Make();
  m.AtticStore().SetChunk(std::make_unique<OutputBuffer>("a"), "Seen");
  // Writing also clears the dirty mark, which is why the call after it has nothing to do and still
  // returns true.
  EXPECT_TRUE(m.WriteChangedAttic());
  EXPECT_FALSE(m.AtticStore().IsDirty());
  EXPECT_TRUE(m.WriteChangedAttic()) << "nothing changed, nothing to write";

  // Set before the second manager is made, so its writes fail from the start.
  failWrites = true;
  CLoadSave& failing = Make();
  failing.AtticStore().SetChunk(std::make_unique<OutputBuffer>("b"), "Again");
  ::testing::internal::CaptureStderr();
  const bool first = failing.WriteChangedAttic();
  // The attic is still dirty, so the answer is false again, but no second message may be printed.
  const bool second = failing.WriteChangedAttic();
  // Destroyed while stderr is still captured, so that a further message at exit would show in the
  // comparison below.
  manager.reset();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(first);
  EXPECT_FALSE(second) << "still not written";
  // Compared as a whole and not searched, so a repeated or extra line fails the test.
  EXPECT_EQ(err, "Warning in CLoadSave::WriteAtticFile: Could not save attic: the file '" +
                     (folder / "Attic.att").string() + "' could not be written: writing it failed: No space left on device\n");
  EXPECT_EQ(warnings.Warnings().size(), 1u) << warnings.All();
}

}  // namespace
