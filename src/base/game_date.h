#pragma once
// sGameDate: the date of a game, counted in impulses. Each month has N impulses (the global
// rule constant ImpulsesPerMonth/<month>); the impulse is spread over a 30-day month for display
// and for comparisons with calendar dates.
#include <string>

#include "base/service.h"

namespace vh {

struct sGameDate {
  int impulse = 1;  // within the month, from 1
  int month = 1;    // 1 January .. 12 December
  int year = 1939;
  std::wstring text;  // the last result of format()

  // (impulse * 30) / N - 30 / N + 1: the first impulse is day 1, impulses spread evenly.
  int getDayOfMonth() const;
  bool isBefore(int day, int month, int year) const;
  bool equals(int day, int month, int year) const;
  bool isAfter(int day, int month, int year) const {
    return !equals(day, month, year) && !isBefore(day, month, year);
  }
  // "day-monthname-year", the month's name from the string base; valid until the next call.
  const wchar_t* format();

  static int dayOfMonth(int impulse, int impulsesPerMonth);
};

// The number of impulses of a month (1..12), at least 1: the running game's global rule
// constant ImpulsesPerMonth/<month>, or the constant's default of 4 while no game exists.
int impulsesPerMonth(int month);
// The rule constants sit above the date: the shell installs their reader at start-up. It
// answers false when no game exists.
class iImpulseCalendar {
 public:
  virtual ~iImpulseCalendar() = default;
  virtual bool impulsesPerMonth(int month, int* impulses) = 0;
};
VH_DECLARE_SERVICE(iImpulseCalendar, impulseCalendar);

// The string-base keys of the month names, "january" .. "december".
const char* monthNameKey(int month);  // null outside 1..12

}  // namespace vh
