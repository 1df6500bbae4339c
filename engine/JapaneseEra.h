#pragma once
// The Japanese emperor-era calendar, as ICU knows it (from 大化 on).

#include <chrono>
#include <optional>
#include <string>

namespace koyomaru {

struct TJapaneseEra {
  std::string Name;  // full era name, UTF-8: 平成
  int Year = 0;      // 1 in the era's first year
};

// The era and era year of a date of the proleptic Gregorian calendar, or
// nothing for a date before the first era or one ICU cannot handle.
std::optional<TJapaneseEra> JapaneseEraOf(std::chrono::year_month_day date);

}  // namespace koyomaru
