/*
 * Pins down the saved form of GAMEFLOW by writing records into an OutputBuffer and checking either
 * the raw bytes or what a MemIterator reads back. One sample with a different value in each field
 * serves both the offset test and the round trip. A table of day and minute pairs then checks how
 * the clock is carried into whole days on reading.
 */
#include "base/game_flow_record.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/mem_iterator.h"
#include "base/output_buffer.h"

namespace {

// Puts the value together byte by byte, so the check holds whatever the byte order of the machine
// running it.
uint32_t U32At(const OutputBuffer& b, size_t offset) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(b.Data()[offset + i]) << (8 * i);
  return v;
}

GAMEFLOW Sample() {
  GAMEFLOW f;
  f.focus = GAMEFLOW::FOCUS_LOST;
  f.MinGameState = GAMEFLOW::REGAIN_FOCUS;
  f.lastState = GAMEFLOW::MAIN;
  f.returnState = GAMEFLOW::CHEAT_DIALOG;
  f.difficulty = -2;
  f.gameMilliseconds = 0x11223344;
  // The largest minute that reading leaves alone; 1440 would come back as minute 0 of the next day
  // and break the round trip.
  f.minuteOfDay = 1439;
  f.day = 7;
  f.nextMinuteMark = 0xFEDCBA98;
  f.reserved[0] = 0xAB;
  f.reserved[1] = 0xCD;
  f.previousTick = 0x01020304;
  f.currentTick = 0xA0B0C0D0;
  return f;
}

TEST(GameFlowRecord, FieldsSitAtTheirOffsets) {
  OutputBuffer b("flow");
  Sample().Write(b);
  ASSERT_EQ(b.Length(), 48u);
  // Each value covers four bytes, padding included: difficulty -2 is FE FF followed by two zeros,
  // hence 0x0000FFFE at offset 16.
  struct Field {
    size_t offset;
    uint32_t value;
  } fields[] = {{0, 2},           {4, 5},           {8, 3},           {12, 4},          {16, 0x0000FFFE},
                {20, 0x11223344}, {24, 1439},       {28, 7},          {32, 0xFEDCBA98}, {36, 0x0000CDAB},
                {40, 0x01020304}, {44, 0xA0B0C0D0}};
  for (const Field& f : fields) EXPECT_EQ(U32At(b, f.offset), f.value) << "offset " << f.offset;
}

TEST(GameFlowRecord, ReadsBackIgnoringPadding) {
  OutputBuffer b("flow");
  Sample().Write(b);
  std::vector<uint8_t> bytes(b.Data(), b.Data() + b.Length());
  bytes[18] = bytes[19] = bytes[38] = bytes[39] = 0x5A;  // padding as another writer left it
  MemIterator in(bytes.data(), 48, "flow");
  GAMEFLOW read;
  read.Read(in);
  EXPECT_TRUE(in.AtEnd());
  OutputBuffer again("again");
  // Write puts zeros in the padding, so equal buffers show that the 0x5A bytes were dropped and
  // every field survived.
  read.Write(again);
  EXPECT_TRUE(again.Equals(b));
}

TEST(GameFlowRecord, MinuteOfDayIsNormalisedWhenRead) {
  struct Case {
    int32_t day, minute, wantDay, wantMinute;
  } cases[] = {
      {3, 0, 3, 0},       {3, 1439, 3, 1439},  {3, 1440, 4, 0},     {0, 785 + 1440 * 2, 2, 785},
      {2, -30, 1, 1410},  {0, -1, 0, 0},       {-5, 10, -5, 10},    {INT32_MAX, 1440, INT32_MAX, 0},
      {0, INT32_MIN, 0, 0},
  };
  // Day 2, minute -30 is 2 * 1440 - 30 = 2850 minutes, which is day 1, minute 1410. Day -5 stays
  // because its minute is already in range.
  for (const Case& c : cases) {
    GAMEFLOW f;
    f.day = c.day;
    f.minuteOfDay = c.minute;
    OutputBuffer b("flow");
    f.Write(b);
    MemIterator in(b, "flow");
    GAMEFLOW read;
    read.Read(in);
    EXPECT_EQ(read.day, c.wantDay) << c.day << "/" << c.minute;
    EXPECT_EQ(read.minuteOfDay, c.wantMinute) << c.day << "/" << c.minute;
  }
}

}  // namespace
