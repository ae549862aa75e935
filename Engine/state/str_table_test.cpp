/*
 * Checks the string table alone, against a manager with a default host, by calling its save, load
 * and action methods directly. The chunk tests compare or supply the exact bytes in the manager's
 * store, so a change of the saved format fails here. Fatal errors are expected by the place that
 * raised them and by their text.
 */
#include "state/str_table.h"

#include <gtest/gtest.h>

#include "base/output_buffer.h"
#include "fatal_trap.h"
#include "lua_script.h"
#include "save/load_save.h"
#include "save/savable_chunk_store.h"
#include "sent_actions.h"

namespace {

using UI::Action;

class StrTableTest : public ::testing::Test {
 protected:
  void SetUp() override { strs.Load({"HERO_ST", "CITY_ST"}); }

  // Saves and returns the chunk's bytes. The chunk stays in the store afterwards, so a following
  // OnLoad reads it.
  std::string Chunk() {
    strs.OnSave("slot");
    OutputBuffer* chunk = manager.GameStore().GetChunk("StrTable");
    return chunk ? std::string(reinterpret_cast<const char*>(chunk->Data()), chunk->Length()) : "<none>";
  }
  void PutChunk(const std::string& bytes) {
    auto chunk = std::make_unique<OutputBuffer>("StrTable");
    chunk->AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    manager.GameStore().SetChunk(std::move(chunk), "StrTable");
  }

  FatalTrap trap;
  WarningLog warnings;
  // Declared before `strs`, which takes its address and must be destroyed first.
  CLoadSave manager{LoadSaveHost{}};
  CStrTable strs{&manager};
};

TEST_F(StrTableTest, BootFillNeedsTheTagAsWritten) {
  CStrTable table(&manager);
  table.Load({"Name_ST"});
  EXPECT_EQ(table.Values(), (std::map<std::string, std::string>{{"NAME_ST", ""}}));
  // In turn: the tag in the wrong case, no underscore, and another table's tag.
  for (const char* name : {"name_st", "ST", "NAME_VT"})
    EXPECT_FATAL(table.Load({name}), "CStrTable::Load", Format("StrTable entry %s is not properly tagged", name));
}

TEST_F(StrTableTest, ValuesAndUnknownNames) {
  strs.SetValue("Ada", "hero_st");
  EXPECT_EQ(strs.GetValue("Hero_St"), "Ada");
  EXPECT_TRUE(strs.Exists("city_st"));
  EXPECT_FALSE(strs.Exists("TOWN_ST"));
  EXPECT_FATAL(strs.SetValue("x", "Town_ST"), "CStrTable::SetValue", "Tried to set StrTable index Town_ST, which does not exist");
  EXPECT_FATAL(strs.GetValue("Town_ST"), "CStrTable::GetValue", "Tried to get StrTable index Town_ST, which does not exist");
  strs.ResetAll();
  EXPECT_EQ(strs.GetValue("HERO_ST"), "");
}

TEST_F(StrTableTest, ReceiverStoresTheValueAsText) {
  struct Case {
    double value;
    const char* stored;
  };
  // Numbers print with up to 14 significant digits and no trailing zeros; 1e20 needs more digits
  // than that, so it takes the exponent form.
  for (const Case& c : {Case{3, "3"}, Case{0.5, "0.5"}, Case{-12.25, "-12.25"}, Case{1e20, "1e+20"}}) {
    EXPECT_TRUE(strs.TakeAction(ActionFrom("Slider", Action::SetValue, "Engine_Str", "city_st", c.value)));
    EXPECT_EQ(strs.GetValue("CITY_ST"), c.stored);
  }
  for (Action::Type type : {Action::SetText, Action::Enable, Action::GetValue, Action::Disable})
    EXPECT_FALSE(strs.TakeAction(ActionFrom("Box", type, "Engine_Str", "city_st", 1))) << int(type);
  // Still the last value of the loop above: a refused action changes nothing.
  EXPECT_EQ(strs.GetValue("CITY_ST"), "1e+20");
  EXPECT_FATAL(strs.TakeAction(ActionFrom("Box", Action::SetValue, "Engine_Str", "town_st", 1)), "CStrTable::SetValue",
               "Tried to set StrTable index town_st");
}

TEST_F(StrTableTest, ChunkRoundTrip) {
  strs.SetValue("Ada", "HERO_ST");
  const std::string saved = Chunk();
  // The count takes 4 bytes, the CITY_ST record 4 + 7 + 4 = 15 and the HERO_ST record 4 + 7 + 4 +
  // 3 = 18. CITY_ST comes first although it was declared second, because the map sorts its keys.
  // The length is passed explicitly because the literal contains zeros.
  EXPECT_EQ(saved, std::string("\x02\0\0\0"
                               "\x07\0\0\0CITY_ST\0\0\0\0"
                               "\x07\0\0\0HERO_ST\x03\0\0\0Ada",
                               4 + 15 + 18));
  // Both entries change after the save, so the load has to restore one and empty the other.
  strs.SetValue("Bob", "HERO_ST");
  strs.SetValue("Rome", "CITY_ST");
  strs.OnLoad();
  EXPECT_EQ(strs.Values(), (std::map<std::string, std::string>{{"CITY_ST", ""}, {"HERO_ST", "Ada"}}));
}

TEST_F(StrTableTest, LoadWithoutAChunkKeepsEveryStringAndSkipsUndeclaredOnes) {
  strs.SetValue("Rome", "CITY_ST");
  // Nothing has been saved or put in the store yet, so OnLoad returns before its reset.
  strs.OnLoad();
  EXPECT_EQ(strs.GetValue("CITY_ST"), "Rome");

  // TOWN_ST is not declared and is skipped with a warning. CITY_ST is declared but not in the
  // chunk, so it loses "Rome" and becomes "".
  PutChunk(std::string("\x02\0\0\0\x07\0\0\0TOWN_ST\x01\0\0\0X\x07\0\0\0HERO_ST\x02\0\0\0Jo", 4 + 16 + 17));
  strs.OnLoad();
  EXPECT_EQ(strs.Values(), (std::map<std::string, std::string>{{"CITY_ST", ""}, {"HERO_ST", "Jo"}}));
  ASSERT_EQ(warnings.Warnings().size(), 1u);
  EXPECT_NE(warnings.Warnings()[0].find("Saved str TOWN_ST not found in StrTable list. Skipping it."), std::string::npos);
  EXPECT_NE(warnings.Warnings()[0].find("CStrTable::OnLoad"), std::string::npos);
}

TEST_F(StrTableTest, CorruptChunksAreShortData) {
  // The first has no count at all, the second a count of -2. The last claims a value of 5 bytes
  // and holds 2.
  const std::string corrupt[] = {
      std::string(),
      std::string("\xFE\xFF\xFF\xFF", 4),
      std::string("\x01\0\0\0\x07\0\0\0HERO_ST", 15),              // value missing
      std::string("\x01\0\0\0\x07\0\0\0HERO_ST\x05\0\0\0Jo", 21),  // value cut short
  };
  for (const std::string& bytes : corrupt) {
    PutChunk(bytes);
    EXPECT_FATAL(strs.OnLoad(), "MemIterator::operator>>", "Incorrect AR size: StrTable");
  }
}

}  // namespace
