/*
 * Stores and restores the record as one fixed sequence of fields with two 2-byte gaps, so Write
 * and Read must change together.
 */
#include "base/game_flow_record.h"

#include <algorithm>

#include "base/mem_iterator.h"
#include "base/output_buffer.h"

void GAMEFLOW::Write(OutputBuffer& out) const {
  const char zero2[2] = {0, 0};
  out << focus << MinGameState << lastState << returnState << difficulty;
  out.AppendBytes(zero2, 2);
  out << gameMilliseconds << minuteOfDay << day << nextMinuteMark;
  out.AppendBytes(reserved, 2);
  out.AppendBytes(zero2, 2);
  out << previousTick << currentTick;
}

void GAMEFLOW::Read(MemIterator& in) {
  in >> focus >> MinGameState >> lastState >> returnState >> difficulty;
  in.Seek(2);
  in >> gameMilliseconds >> minuteOfDay >> day >> nextMinuteMark;
  in.ReadBytes(reserved, 2);
  in.Seek(2);
  in >> previousTick >> currentTick;
  // Stored values may hold a minute outside the day, so they are brought into range after loading.
  NormaliseMinuteOfDay();
}

void GAMEFLOW::NormaliseMinuteOfDay() { SetDayAndMinute(day, minuteOfDay); }

void GAMEFLOW::SetDayAndMinute(int32_t newDay, int64_t minute) {
  day = newDay;
  if (minute >= 0 && minute < kMinutesPerDay) {
    minuteOfDay = static_cast<int32_t>(minute);
    return;
  }
  // Wide enough for any int32 day and a minute count far past INT32_MAX.
  const int64_t total = std::max<int64_t>(0, int64_t(newDay) * kMinutesPerDay + minute);
  day = static_cast<int32_t>(std::min<int64_t>(total / kMinutesPerDay, INT32_MAX));
  minuteOfDay = static_cast<int32_t>(total % kMinutesPerDay);
}
