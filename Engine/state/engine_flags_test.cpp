/*
 * Exercises the flag table through its direct calls, its UI actions and its saved bytes. Each test
 * starts with three clear flags linked to a real save manager; warnings, fatal errors and answers
 * to UI controls are captured for comparison. The chunk tests either let the table write its own
 * bytes or plant handmade ones in the manager's store and then call OnLoad.
 */
#include "state/engine_flags.h"

#include <gtest/gtest.h>

#include "base/output_buffer.h"
#include "fatal_trap.h"
#include "lua_script.h"
#include "save/load_save.h"
#include "save/savable_chunk_store.h"
#include "sent_actions.h"

namespace {

using UI::Action;

class EngineFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override { flags.Load({"DOOR_OPEN_FL", "LAMP_LIT_FL", "ZEBRA_FL"}); }

  // Saves first, then returns the raw bytes in the store, so each call reflects the current flags.
  // The slot name has no effect on them.
  std::string Chunk() {
    flags.OnSave("slot");
    OutputBuffer* chunk = manager.GameStore().GetChunk("EngineFlags");
    return chunk ? std::string(reinterpret_cast<const char*>(chunk->Data()), chunk->Length()) : "<none>";
  }
  // Puts raw bytes in the place of the saved chunk, so that OnLoad meets data the table would not
  // write itself.
  void PutChunk(const std::string& bytes) {
    auto chunk = std::make_unique<OutputBuffer>("EngineFlags");
    chunk->AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    manager.GameStore().SetChunk(std::move(chunk), "EngineFlags");
  }

  FatalTrap trap;
  WarningLog warnings;
  CLoadSave manager{LoadSaveHost{}};
  SentActions answers;
  // Declared last because it is built from the manager and the answer recorder, which must exist
  // before it and outlive it.
  EngineFlags flags{&manager, answers.Sender()};
};

TEST_F(EngineFlagsTest, BootFillNeedsTheTagAndUpperCases) {
  EngineFlags table(&manager);
  // The boot object upper-cases flag names before they get here; a repeated
  // name simply stays.
  table.Load({"A_FL", "a_FL", "A_FL"});
  EXPECT_EQ(table.Flags(), (std::map<std::string, bool>{{"A_FL", false}}));
  // The tag is compared by case, so a lower-case ending fails although later lookups ignore case.
  // The others are too short, end in a space or are empty.
  for (const char* name : {"door_open_fl", "FL", "_F", "DOOR_FL ", ""})
    EXPECT_FATAL(table.Load({name}), "EngineFlags::Load",
                 Format("Flags entry %s is not properly tagged", name));
}

TEST_F(EngineFlagsTest, NamesAreCaseInsensitiveAndUnknownOnesAreReported) {
  flags.SetFlag("door_open_fl", true);
  EXPECT_TRUE(flags.GetFlag("Door_Open_FL"));
  EXPECT_TRUE(flags.Exists("lamp_lit_fl"));
  EXPECT_FALSE(flags.Exists("LAMP_FL"));
  EXPECT_TRUE(warnings.Warnings().empty());

  flags.SetFlag("Ghost_FL", true);
  EXPECT_FALSE(flags.GetFlag("ghost_fl"));
  ASSERT_EQ(warnings.Warnings().size(), 2u);
  EXPECT_NE(warnings.Warnings()[0].find("Attempted to set flag \"Ghost_FL\" but it does not exist."), std::string::npos);
  EXPECT_NE(warnings.Warnings()[1].find("Flag \"ghost_fl\" referenced but does not exist."), std::string::npos);
  // Setting an unknown flag must not declare it, so the count stays at three.
  EXPECT_EQ(flags.Flags().size(), 3u);

  flags.ClearAll();
  EXPECT_FALSE(flags.GetFlag("DOOR_OPEN_FL"));
}

TEST_F(EngineFlagsTest, Receiver) {
  struct Case {
    Action::Type type;
    const char* text;
    bool taken;
    bool doorAfter;
  };
  // The rows run in order on one flag: enable gives true, disable false, the two toggles true and
  // then false. The refused actions after them must leave it false.
  const Case cases[] = {
      {Action::Enable, "door_open_fl", true, true},
      {Action::Disable, "DOOR_OPEN_FL", true, false},
      {Action::ToggleDisabled, "Door_Open_Fl", true, true},
      {Action::ToggleDisabled, "door_open_fl", true, false},
      {Action::Show, "door_open_fl", false, false},
      {Action::SetValue, "door_open_fl", false, false},
      {Action::SetText, "door_open_fl", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(flags.TakeAction(ActionFrom("DoorBox", c.type, "Engine_Flags", c.text, 1)), c.taken) << int(c.type);
    EXPECT_EQ(flags.GetFlag("DOOR_OPEN_FL"), c.doorAfter) << int(c.type);
  }
  // Changing a flag sends no answer; only a request for its value does.
  EXPECT_TRUE(answers.Take().empty());
  EXPECT_TRUE(warnings.Warnings().empty());
}

TEST_F(EngineFlagsTest, GetValueAnswersTheSender) {
  flags.SetFlag("LAMP_LIT_FL", true);
  EXPECT_TRUE(flags.TakeAction(ActionFrom("LampBox", Action::GetValue, "Engine_Flags", "lamp_lit_fl")));
  EXPECT_TRUE(flags.TakeAction(ActionFrom("DoorBox", Action::GetValue, "Engine_Flags", "door_open_fl")));
  EXPECT_TRUE(flags.TakeAction(ActionFrom("GhostBox", Action::GetValue, "Engine_Flags", "ghost_fl")));
  // The unknown flag is answered with 0.0 as well, so the asking control gets a value, and the
  // warning is the one sign of the bad name.
  EXPECT_EQ(answers.Take(), (std::vector<SentAction>{{Action::SetValue, "LampBox", 1.0},
                                                     {Action::SetValue, "DoorBox", 0.0},
                                                     {Action::SetValue, "GhostBox", 0.0}}));
  ASSERT_EQ(warnings.Warnings().size(), 1u);
  EXPECT_NE(warnings.Warnings()[0].find("Flag \"ghost_fl\" referenced"), std::string::npos);
}

TEST_F(EngineFlagsTest, ToggleOfAnUnknownFlagReportsTheReadAndTheSet) {
  EXPECT_TRUE(flags.TakeAction(ActionFrom("Box", Action::ToggleDisabled, "Engine_Flags", "ghost_fl")));
  ASSERT_EQ(warnings.Warnings().size(), 2u);
  EXPECT_NE(warnings.Warnings()[0].find("referenced but does not exist"), std::string::npos);
  EXPECT_NE(warnings.Warnings()[1].find("Attempted to set flag \"ghost_fl\""), std::string::npos);
  EXPECT_EQ(flags.Flags(), (std::map<std::string, bool>{{"DOOR_OPEN_FL", false}, {"LAMP_LIT_FL", false}, {"ZEBRA_FL", false}}));
}

TEST_F(EngineFlagsTest, ChunkHoldsTheSetFlagsInNameOrder) {
  // With no flag set a chunk is still stored, holding just the four-byte count of zero.
  EXPECT_EQ(Chunk(), std::string("\0\0\0\0", 4));
  flags.SetFlag("zebra_fl", true);
  flags.SetFlag("door_open_fl", true);
  // Numbers are four bytes, lowest first. DOOR_OPEN_FL has 12 letters and takes 4 + 12 = 16 bytes,
  // ZEBRA_FL 4 + 8 = 12; with the count that makes 32. The flags were set in the opposite order,
  // so name order comes from the map.
  EXPECT_EQ(Chunk(), std::string("\x02\0\0\0"
                                 "\x0C\0\0\0DOOR_OPEN_FL"
                                 "\x08\0\0\0ZEBRA_FL",
                                 4 + 16 + 12));

  // A load clears first, then sets what was saved.
  flags.ClearAll();
  // Set after the save, so it proves that loading clears flags the chunk does not name.
  flags.SetFlag("LAMP_LIT_FL", true);
  flags.OnLoad();
  EXPECT_EQ(flags.Flags(), (std::map<std::string, bool>{{"DOOR_OPEN_FL", true}, {"LAMP_LIT_FL", false}, {"ZEBRA_FL", true}}));
  EXPECT_TRUE(warnings.Warnings().empty());
}

TEST_F(EngineFlagsTest, LoadSkipsFlagsNoLongerDeclaredAndKeepsAllWithoutAChunk) {
  flags.SetFlag("LAMP_LIT_FL", true);
  flags.OnLoad();  // no chunk: nothing changes
  EXPECT_TRUE(flags.GetFlag("LAMP_LIT_FL"));

  // The length is passed explicitly because the zero bytes would otherwise end the string early.
  // GONE_FL takes 4 + 7 = 11 bytes.
  PutChunk(std::string("\x02\0\0\0\x07\0\0\0GONE_FL\x08\0\0\0ZEBRA_FL", 4 + 11 + 12));
  flags.OnLoad();
  EXPECT_EQ(flags.Flags(), (std::map<std::string, bool>{{"DOOR_OPEN_FL", false}, {"LAMP_LIT_FL", false}, {"ZEBRA_FL", true}}));
  ASSERT_EQ(warnings.Warnings().size(), 1u);
  EXPECT_NE(warnings.Warnings()[0].find("Saved flag GONE_FL not found in flag list. Skipping it."), std::string::npos);
  EXPECT_NE(warnings.Warnings()[0].find("EngineFlags::Load"), std::string::npos);
}

// Each chunk promises more than it holds or gives a negative size. In the fourth, the name claims
// 9 bytes while 8 remain; in the fifth, the length reads as -8. All must end in the same fatal
// error, which names the chunk.
TEST_F(EngineFlagsTest, CorruptChunksAreShortData) {
  const std::string corrupt[] = {
      std::string("\x01\0\0", 3),                        // short count
      std::string("\xFF\xFF\xFF\xFF", 4),                // negative count
      std::string("\xFF\xFF\xFF\x7F", 4),                // more records than bytes
      std::string("\x01\0\0\0\x09\0\0\0ZEBRA_FL", 16),   // name shorter than its length
      std::string("\x01\0\0\0\xF8\xFF\xFF\xFFZEBRA_FL", 16),  // negative name length
  };
  for (const std::string& bytes : corrupt) {
    PutChunk(bytes);
    EXPECT_FATAL(flags.OnLoad(), "MemIterator::operator>>", "Incorrect AR size: EngineFlags");
  }
}

}  // namespace
