#pragma once
// Japan's national holidays (国民の祝日) from the law of 20 July 1948 with
// every amendment, the substitute holidays (振替休日), the days between two
// holidays (国民の休日) and the one-off days set by their own laws.

#include <chrono>
#include <string>
#include <vector>

namespace koyomaru {

// The equinox days come from the computed equinoxes, known for these years.
constexpr int kNationalHolidayLastYear = 2100;

struct TNationalHoliday {
  std::chrono::sys_days Date;
  std::string Name;  // UTF-8, as the law writes it
  bool operator==(const TNationalHoliday&) const = default;
};

// The holidays of one year in date order; none before 20 July 1948 or
// after kNationalHolidayLastYear.
std::vector<TNationalHoliday> NationalHolidaysOf(int year);
// Those of one month.
std::vector<TNationalHoliday> NationalHolidaysOf(std::chrono::year_month month);

}  // namespace koyomaru
