/*
 * Turns a month's impulse into a calendar day, for comparing and showing dates. The impulse count
 * comes from the calendar service, or is 4 when that answers false or the month is outside 1..12.
 * Comparisons and format() derive the day afresh, so a changed count moves the same impulse to
 * another day.
 */
#include "base/game_date.h"

#include <algorithm>
#include <atomic>
#include <climits>

#include "base/string_base.h"

namespace vh {

namespace {
constexpr int kDefaultImpulsesPerMonth = 4;
}  // namespace

namespace {
class cNoImpulseCalendar final : public iImpulseCalendar {
 public:
  // Leaves the output unset; the caller reads it only after true.
  bool impulsesPerMonth(int, int*) override { return false; }
};
}  // namespace

VH_DEFINE_SERVICE(iImpulseCalendar, impulseCalendar, cNoImpulseCalendar)

int impulsesPerMonth(int month) {
  int n = kDefaultImpulsesPerMonth;
  if (month >= 1 && month <= 12) {
    int fromGame = 0;
    if (impulseCalendar().impulsesPerMonth(month, &fromGame)) n = fromGame;
  }
  return std::max(n, 1);  // a zero or negative constant must not divide by zero
}

const char* monthNameKey(int month) {
  static const char* const kKeys[12] = {"january",   "february", "march",    "april",
                                        "may",       "june",     "july",     "august",
                                        "september", "october",  "november", "december"};
  return month >= 1 && month <= 12 ? kKeys[month - 1] : nullptr;
}

int sGameDate::dayOfMonth(int impulse, int n) {
  n = std::max(n, 1);
  // With n = 4, impulses 1 to 4 give days 1, 9, 16 and 24, as each division truncates separately.
  // 64 bits keep impulse * 30 from overflowing.
  long long day = static_cast<long long>(impulse) * 30 / n - 30 / n + 1;
  return static_cast<int>(std::clamp<long long>(day, INT_MIN, INT_MAX));
}

int sGameDate::getDayOfMonth() const { return dayOfMonth(impulse, impulsesPerMonth(month)); }

bool sGameDate::isBefore(int d, int m, int y) const {
  if (year != y) return year < y;
  if (month != m) return month < m;
  return getDayOfMonth() < d;
}

// Days between impulses match none: with 4 impulses, day 5 is after impulse 1 and before impulse
// 2.
bool sGameDate::equals(int d, int m, int y) const { return year == y && month == m && getDayOfMonth() == d; }

const wchar_t* sGameDate::format() {
  const char* key = monthNameKey(month);
  // A month without a name key shows its number.
  std::wstring name = key ? std::wstring(stringBase().getText(key)) : std::to_wstring(month);
  text = std::to_wstring(getDayOfMonth()) + L"-" + name + L"-" + std::to_wstring(year);
  return text.c_str();
}

}  // namespace vh
