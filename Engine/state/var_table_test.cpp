/*
 * Exercises the numeric table directly, without scripts: declaring, setting, watching, saving and
 * loading. The fixture joins a table to a save manager and to a recorder of sent actions, so a
 * test can act as a control, compare the exact messages that come back, and read or replace the
 * bytes of the saved chunk. The recorder accumulates until Take empties it, which is why many
 * tests call Take just before the step they check.
 */
#include "state/var_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/output_buffer.h"
#include "fatal_trap.h"
#include "lua_script.h"
#include "save/load_save.h"
#include "save/savable_chunk_store.h"
#include "sent_actions.h"

namespace {

using UI::Action;

// Gives the eight raw bytes of a double as they appear in the chunk, for building expected and
// hand-made chunks.
std::string Bytes(double value) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &value, 8);  // the test host is little-endian, as the chunk is
  return bytes;
}

class VarTableTest : public ::testing::Test {
 protected:
  void SetUp() override { vars.Load({"COINS_VT", "AGE_VT"}); }

  // Delivers an action as if from the control `sender` and returns whether the table accepted it.
  // The text names the variable; the value matters only for setValue.
  bool Send(const char* sender, Action::Type type, std::string text, double value = 0) {
    return vars.TakeAction(ActionFrom(sender, type, "Engine_Index", std::move(text), value));
  }
  // Saves first, so the bytes returned reflect the current values. The save also leaves its chunk
  // in the store, where a following OnLoad finds it.
  std::string Chunk() {
    vars.OnSave("");
    OutputBuffer* chunk = manager.GameStore().GetChunk("VarTable");
    return chunk ? std::string(reinterpret_cast<const char*>(chunk->Data()), chunk->Length()) : "<none>";
  }
  // Puts the bytes in the store under the table's chunk name without any check, so a test can load
  // contents that OnSave would not write.
  void PutChunk(const std::string& bytes) {
    auto chunk = std::make_unique<OutputBuffer>("VarTable");
    chunk->AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    manager.GameStore().SetChunk(std::move(chunk), "VarTable");
  }

  FatalTrap trap;
  WarningLog warnings;
  CLoadSave manager{LoadSaveHost{}};
  SentActions answers;
  // Declared after the manager and the recorder because it is built from both, and so it is
  // destroyed before them.
  CVarTable vars{&manager, answers.Sender()};
};

TEST_F(VarTableTest, BootFillNeedsTheTagAsWritten) {
  CVarTable table(&manager);
  // Both spellings carry the tag in capitals and pass, then upper-case to the same key, which
  // leaves one variable.
  table.Load({"Count_VT", "COUNT_VT"});
  EXPECT_EQ(table.Values(), (std::map<std::string, double>{{"COUNT_VT", 0.0}}));
  // Each name misses the tag in its own way: lower case, no underscore, and a different ending.
  for (const char* name : {"count_vt", "VT", "COUNT_FL"})
    EXPECT_FATAL(table.Load({name}), "CVarTable::Load", Format("VarTable entry %s is not properly tagged", name));
}

TEST_F(VarTableTest, ValuesAndUnknownNames) {
  vars.SetValue(2.5, "coins_vt");
  EXPECT_EQ(vars.GetValue("Coins_Vt"), 2.5);
  // Exists takes the name as given: callers upper-case first.
  EXPECT_TRUE(vars.Exists("COINS_VT"));
  EXPECT_FALSE(vars.Exists("coins_vt"));

  // The messages repeat the name as the caller wrote it, not the upper-cased key used for the
  // lookup.
  EXPECT_FATAL(vars.SetValue(1, "Gold_VT"), "CVarTable::SetValue", "Tried to set VarTable index Gold_VT, which does not exist");
  EXPECT_FATAL(vars.GetValue("Gold_VT"), "CVarTable::GetValue", "Tried to get VarTable index Gold_VT, which does not exist");
  EXPECT_FATAL(Send("Box", Action::SetText, "gold_vt"), "CVarTable::SetValue",
               "Tried to watch VarTable index gold_vt, which does not exist");
  EXPECT_FATAL(Send("Box", Action::SetValue, "gold_vt", 3), "CVarTable::SetValue",
               "Tried to set VarTable index gold_vt");

  vars.ResetAll();
  EXPECT_EQ(vars.GetValue("COINS_VT"), 0.0);
}

TEST_F(VarTableTest, WatchersAreToldOfEveryChange) {
  vars.SetValue(7, "COINS_VT");
  // A new watcher is answered at once; so is every other watcher of the variable.
  EXPECT_TRUE(Send("CoinLabel", Action::SetText, "coins_vt"));
  EXPECT_EQ(answers.Take(), (std::vector<SentAction>{{Action::SetValue, "CoinLabel", 7}}));
  EXPECT_TRUE(Send("CoinBar", Action::SetText, "Coins_VT"));
  EXPECT_EQ(answers.Take(), (std::vector<SentAction>{{Action::SetValue, "CoinLabel", 7}, {Action::SetValue, "CoinBar", 7}}));
  // Watching again adds nothing.
  EXPECT_TRUE(Send("CoinLabel", Action::SetText, "COINS_VT"));
  // Still two entries, though the repeated request did send the value to both watchers again; the
  // Take below drops those answers.
  EXPECT_EQ(vars.Watchers().size(), 2u);
  answers.Take();

  EXPECT_TRUE(Send("Slider", Action::SetValue, "coins_vt", 9));
  EXPECT_EQ(vars.GetValue("COINS_VT"), 9);
  EXPECT_EQ(answers.Take(), (std::vector<SentAction>{{Action::SetValue, "CoinLabel", 9}, {Action::SetValue, "CoinBar", 9}}));

  vars.SetValue(1, "age_vt");  // nobody watches it
  vars.ResetAll();             // watchers are not told
  EXPECT_TRUE(answers.Take().empty());
}

TEST_F(VarTableTest, DisableEndsEveryWatchOfTheSenderInAnyCase) {
  Send("COUNTER", Action::SetText, "COINS_VT");
  Send("counter", Action::SetText, "AGE_VT");  // the exact sender differs: a second entry
  Send("Other", Action::SetText, "COINS_VT");
  Send("counter", Action::SetText, "COINS_VT");
  // COINS_VT has COUNTER, Other and counter; AGE_VT has counter. That makes four, since senders
  // differing in case count separately when they start to watch.
  ASSERT_EQ(vars.Watchers().size(), 4u);
  answers.Take();

  EXPECT_TRUE(Send("counter", Action::Disable, ""));
  EXPECT_EQ(vars.Watchers(), (std::multimap<std::string, std::string>{{"COINS_VT", "Other"}}));
  vars.NotifyAllWatchers();
  // Only the remaining watch is answered. AGE_VT lost its single watcher, so nothing is sent for
  // it.
  EXPECT_EQ(answers.Take(), (std::vector<SentAction>{{Action::SetValue, "Other", 0}}));

  for (Action::Type type : {Action::Enable, Action::GetValue, Action::Show, Action::ToggleDisabled})
    EXPECT_FALSE(Send("Other", type, "COINS_VT")) << int(type);
}

// The UI manager may deliver a disable while a change is being told.
TEST_F(VarTableTest, WatchesEndingWhileAChangeIsToldAreSafe) {
  SentActions log;
  CVarTable table(&manager, [&](Action::Type type, const std::string& victim, double value) {
    log.sent.push_back({type, victim, value});
    // First ends Second's watch from inside the send. Testing for 4 keeps this from happening
    // during the initial answers, which carry 0. Second is reached after First because it began
    // watching later.
    if (victim == "First" && value == 4) table.TakeAction(ActionFrom("Second", Action::Disable, "Engine_Index", ""));
  });
  table.Load({"X_VT"});
  table.TakeAction(ActionFrom("First", Action::SetText, "Engine_Index", "X_VT"));
  table.TakeAction(ActionFrom("Second", Action::SetText, "Engine_Index", "X_VT"));
  log.Take();
  table.SetValue(4, "X_VT");
  // Second is still told of 4, since the senders were copied before the first send; its watch is
  // gone only afterwards.
  EXPECT_EQ(log.Take(), (std::vector<SentAction>{{Action::SetValue, "First", 4}, {Action::SetValue, "Second", 4}}));
  EXPECT_EQ(table.Watchers(), (std::multimap<std::string, std::string>{{"X_VT", "First"}}));
}

TEST_F(VarTableTest, ChunkHoldsEveryVariableAndALoadTellsTheWatchers) {
  vars.SetValue(-1.5, "COINS_VT");
  // A 4-byte count of 2, then the records in name order: AGE_VT takes 4 + 6 + 8 bytes and COINS_VT
  // 4 + 8 + 8, so the chunk has 42 bytes in all.
  EXPECT_EQ(Chunk(), std::string("\x02\0\0\0", 4) + std::string("\x06\0\0\0AGE_VT", 10) + Bytes(0.0) +
                         std::string("\x08\0\0\0COINS_VT", 12) + Bytes(-1.5));

  // Changed after the save, so the load has something to undo: AGE_VT must go from 3 back to the
  // saved 0, and its watcher must hear of it.
  vars.SetValue(3, "AGE_VT");
  Send("Label", Action::SetText, "AGE_VT");
  answers.Take();
  vars.OnLoad();
  EXPECT_EQ(vars.Values(), (std::map<std::string, double>{{"AGE_VT", 0.0}, {"COINS_VT", -1.5}}));
  EXPECT_EQ(answers.Take(), (std::vector<SentAction>{{Action::SetValue, "Label", 0.0}}));
}

TEST_F(VarTableTest, LoadSkipsUndeclaredVariablesAndKeepsAllWithoutAChunk) {
  // No chunk has been stored yet, so OnLoad returns before its reset and the 5 survives.
  vars.SetValue(5, "AGE_VT");
  vars.OnLoad();
  EXPECT_EQ(vars.GetValue("AGE_VT"), 5);

  // GOLD_VT is not declared, so its 8 is read and dropped, and reading goes on to COINS_VT. AGE_VT
  // is absent from the chunk and falls from 5 to 0.
  PutChunk(std::string("\x02\0\0\0\x07\0\0\0GOLD_VT", 15) + Bytes(8) + std::string("\x08\0\0\0COINS_VT", 12) + Bytes(2));
  vars.OnLoad();
  EXPECT_EQ(vars.Values(), (std::map<std::string, double>{{"AGE_VT", 0.0}, {"COINS_VT", 2}}));
  ASSERT_EQ(warnings.Warnings().size(), 1u);
  EXPECT_NE(warnings.Warnings()[0].find("Saved var GOLD_VT not found in VarTable list. Skipping it."), std::string::npos);
  EXPECT_NE(warnings.Warnings()[0].find("CVarTable::OnLoad"), std::string::npos);
}

TEST_F(VarTableTest, CorruptChunksAreShortData) {
  // The first chunk is shorter than its own 4-byte count. In the third, a count of 2 needs at
  // least 24 bytes of records, but only 20 follow.
  const std::string corrupt[] = {
      std::string("\x01\0", 2),
      std::string("\x80\0\0\x80", 4),  // negative count
      std::string("\x02\0\0\0", 4) + std::string("\x08\0\0\0COINS_VT", 12) + Bytes(2),  // one record missing
      std::string("\x01\0\0\0\x08\0\0\0COINS_VT\0\0\0\0", 16),  // the double cut short
  };
  for (const std::string& bytes : corrupt) {
    PutChunk(bytes);
    // The chunk's name ends the message because OnLoad hands it to the iterator.
    EXPECT_FATAL(vars.OnLoad(), "MemIterator::operator>>", "Incorrect AR size: VarTable");
  }
}

}  // namespace
