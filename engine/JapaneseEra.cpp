#include "engine/JapaneseEra.h"

#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace koyomaru {

std::optional<TJapaneseEra> JapaneseEraOf(std::chrono::year_month_day date) {
  if (!date.ok()) return std::nullopt;
  // Noon UTC of the day, in ICU's milliseconds since 1970; the formatter
  // works in UTC too, so the day never shifts.
  const double days = std::chrono::sys_days(date).time_since_epoch().count();
  const UDate when = days * U_MILLIS_PER_DAY + U_MILLIS_PER_DAY / 2;

  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale("ja_JP@calendar=japanese");
  icu::SimpleDateFormat eraFormat(icu::UnicodeString(u"GGGG"), locale, status);
  if (U_FAILURE(status)) return std::nullopt;
  eraFormat.setTimeZone(*icu::TimeZone::getGMT());
  std::unique_ptr<icu::Calendar> calendar(eraFormat.getCalendar()->clone());
  if (!calendar) return std::nullopt;
  calendar->setTime(when, status);
  const int year = calendar->get(UCAL_YEAR, status);
  if (U_FAILURE(status)) return std::nullopt;
  // Before 大化 ICU counts the first era's years down through zero.
  if (year < 1) return std::nullopt;

  icu::UnicodeString name;
  eraFormat.format(when, name);
  TJapaneseEra era;
  name.toUTF8String(era.Name);
  era.Year = year;
  if (era.Name.empty()) return std::nullopt;
  return era;
}

}  // namespace koyomaru
