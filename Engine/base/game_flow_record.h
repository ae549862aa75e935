#pragma once
// GAMEFLOW: the engine's top-level state and story clock, kept by the
// application object and stored as a 48-byte record in every save file.
// Written and read field by field, little-endian; the padding is written as
// zeros and skipped when read.

#include <cstdint>

class OutputBuffer;
class MemIterator;

struct GAMEFLOW {
  static constexpr uint32_t kRecordSize = 48;
  static constexpr int32_t kMinutesPerDay = 1440;

  // Values of MinGameState.
  enum State : int32_t { STATE_NONE = 0, BOOT_GAME = 1, MAIN = 3, CHEAT_DIALOG = 4, REGAIN_FOCUS = 5 };
  // Values of focus.
  enum Focus : int32_t { FOCUS_NONE = 0, FOCUS_RECEIVED = 1, FOCUS_LOST = 2 };

  // Fields in record order; the comments give each one's offset.
  int32_t focus = FOCUS_NONE;          // 0
  int32_t MinGameState = STATE_NONE;   // 4
  int32_t lastState = STATE_NONE;      // 8
  int32_t returnState = STATE_NONE;    // 12: where to go back to when focus returns
  int16_t difficulty = 0;              // 16: 0 junior, 2 senior; 2 bytes of padding follow
  int32_t gameMilliseconds = 0;        // 20: story time of this game
  int32_t minuteOfDay = 0;             // 24: 0 to 1439
  int32_t day = 0;                     // 28
  uint32_t nextMinuteMark = 0;         // 32: game milliseconds at which the next minute begins
  uint8_t reserved[2] = {0, 0};        // 36: kept as found; 2 bytes of padding follow
  uint32_t previousTick = 0;           // 40: engine clock, low 32 bits, at the previous frame
  uint32_t currentTick = 0;            // 44: the same at the current frame

  // Appends exactly kRecordSize bytes.
  void Write(OutputBuffer& out) const;
  // Reads kRecordSize bytes (a short cursor is a fatal short read, so callers
  // check Remaining() first) and normalises the minute of day.
  void Read(MemIterator& in);

  // A minute of day outside 0..1439 (scripts may write any time) would never
  // roll over to the next day: carry whole days into `day`. A time before
  // day 0, minute 0 becomes day 0, minute 0.
  void NormaliseMinuteOfDay();
  // Sets the story clock to `newDay` and `minute`, a minute count of any
  // size (hours * 60 + minutes from a script or the cheat dialog), carried
  // into the days as NormaliseMinuteOfDay does; past the last day it stays
  // the last day.
  void SetDayAndMinute(int32_t newDay, int64_t minute);
};
