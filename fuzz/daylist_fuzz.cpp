// The day-list reader on arbitrary bytes: every input is a list, lines never
// hold a line end, and a written list reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/DayList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using koyomaru::DayList;
  const DayList list = DayList::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::string& line : list.Lines)
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();

  // Bytes that are not CP932 are replaced on the first read; from then on a
  // list must survive every write and read unchanged.
  const std::string written = list.Serialize();
  const DayList reread = DayList::Parse(written);
  if (reread.Lines.size() != list.Lines.size()) std::abort();
  if (reread.Serialize() != written) std::abort();

  for (int month : {1, 2, 5, 12})
    for (int day : {1, 5, 29, 31}) {
      const koyomaru::THolidayMatch holiday = koyomaru::FindHoliday(list, month, day);
      if (!holiday.Found && !holiday.Title.empty()) std::abort();
      if (koyomaru::FindSchedule(list, month, day) != holiday.Title) std::abort();
    }
  return 0;
}
