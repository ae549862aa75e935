// A save whose table chunks are damaged, loaded while a game runs: refused
// with the reason before anything of the running game is torn down.
#include <gtest/gtest.h>

#include <cstring>

#include "load_save_fixture.h"
#include "lua_script.h"
#include "state/engine_flags.h"
#include "state/str_table.h"
#include "state/var_table.h"

namespace {

// The four bytes of `v` in the machine's own byte order, the form in which a chunk holds its
// counts and lengths: Int(1) is 01 00 00 00 on a little-endian machine.
std::string Int(int32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}

class SavedTables : public load_save_testing::LoadSaveFixture {
 protected:
  void SetUp() override {
    LoadSaveFixture::SetUp();
    Make();
    vars = std::make_unique<CVarTable>(manager.get());
    strs = std::make_unique<CStrTable>(manager.get());
    gameFlags = std::make_unique<EngineFlags>(manager.get());
    vars->Load({"COINS_VT"});
    strs->Load({"NAME_ST"});
    gameFlags->Load({"DOOR_FL"});
  }
  void TearDown() override {
    // The tables were given a raw pointer to the manager, so they go before the base fixture's
    // teardown.
    vars.reset();
    strs.reset();
    gameFlags.reset();
    LoadSaveFixture::TearDown();
  }

  // The save's bytes with the chunk `key` (as stored, upper case) starting
  // with `bytes` instead of what it holds.
  std::string Patched(const std::string& save, const std::string& key, const std::string& bytes) {
    // A stored name fills 64 bytes, padded with zeros: "VARTABLE" gets 56 of them. `key` must not
    // be longer than 64, or the subtraction wraps.
    const std::string field = key + std::string(64 - key.size(), '\0');
    const size_t at = save.rfind(field);
    if (at == std::string::npos) return {};
    std::string patched = save;
    // Skips the name and the 4 bytes after it, then overwrites as many bytes as it inserts, so the
    // save keeps its length and later chunks stay where they were.
    patched.replace(at + 64 + 4, bytes.size(), bytes);
    return patched;
  }

  WarningLog warnings;
  std::unique_ptr<CVarTable> vars;
  std::unique_ptr<CStrTable> strs;
  std::unique_ptr<EngineFlags> gameFlags;
};

TEST_F(SavedTables, ADamagedChunkIsRefusedAndTheRunningGameGoesOn) {
  vars->SetValue(3, "COINS_VT");
  strs->SetValue("Ada", "NAME_ST");
  gameFlags->SetFlag("DOOR_FL", true);
  ASSERT_TRUE(manager->SaveGame("Good", false)) << manager->LastError();
  const std::string good = FileBytes(SavePath("Good"));

  // For StrTable, -1 is an impossible record count, and the other case declares one record whose
  // value claims 99 bytes although "Ada" has 3.
  const struct {
    const char* key;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"VARTABLE", Int(1000), "Incorrect AR size: VarTable"},
      {"VARTABLE", Int(1) + Int(400), "Incorrect AR size: VarTable"},
      {"STRTABLE", Int(-1), "Incorrect AR size: StrTable"},
      {"STRTABLE", Int(1) + Int(7) + "NAME_ST" + Int(99), "Incorrect AR size: StrTable"},
      {"ENGINEFLAGS", Int(2), "Incorrect AR size: EngineFlags"},
  };
  // The live values now differ from the saved ones (7 against 3, "Bea" against "Ada"), so a load
  // that applied even one table would show.
  vars->SetValue(7, "COINS_VT");
  strs->SetValue("Bea", "NAME_ST");
  gameFlags->SetFlag("DOOR_FL", false);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.reason);
    const std::string bad = Patched(good, c.key, c.bytes);
    // Empty means the chunk's name was not found, and the case would test nothing.
    ASSERT_FALSE(bad.empty());
    WriteBytes(SavePath("Bad"), bad);
    // Cleared for each case, so the check below sees only what this load sent.
    events.clear();
    EXPECT_FALSE(manager->LoadGame("Bad"));
    EXPECT_NE(manager->LastError().find("Saved game is corrupted: " + SavePath("Bad")), std::string::npos)
        << manager->LastError();
    EXPECT_NE(manager->LastError().find(c.reason), std::string::npos) << manager->LastError();
    EXPECT_TRUE(events.empty()) << "nothing was torn down";
    EXPECT_FALSE(manager->IsLoading());
    EXPECT_EQ(vars->GetValue("COINS_VT"), 7);
    EXPECT_EQ(strs->GetValue("NAME_ST"), "Bea");
    EXPECT_FALSE(gameFlags->GetFlag("DOOR_FL"));
  }

  // The refusals leave the manager able to load: the undamaged save brings back the first set of
  // values.
  ASSERT_TRUE(manager->LoadGame("Good")) << manager->LastError();
  EXPECT_EQ(vars->GetValue("COINS_VT"), 3);
  EXPECT_EQ(strs->GetValue("NAME_ST"), "Ada");
  EXPECT_TRUE(gameFlags->GetFlag("DOOR_FL"));
}

}  // namespace
