#include "engine/Rokuyo.h"

#include <string_view>

namespace koyomaru {
namespace {

using NameTable = std::array<std::string_view, kRokuyoCycle>;
// Type 0 is the present-day set, type 1 that of about the Kansei and Kyowa
// eras, type 2 that of the Kamakura and Muromachi periods.
constexpr std::array<NameTable, kRokuyoTypeCount> kRokuyoNames = {{
    {"大安", "赤口", "先勝", "友引", "先負", "仏滅"},
    {"周吉", "虚亡", "泰安", "流連", "則吉", "赤口"},
    {"小吉", "空亡", "大安", "留連", "速喜", "赤口"},
}};

}  // namespace

void FillKyureki(Kyureki& table, int day, int value) {
  if (day < 1 || day > static_cast<int>(table.size()) || value < 0 || value >= kRokuyoCycle) return;
  for (std::size_t d = static_cast<std::size_t>(day - 1); d < table.size(); ++d) {
    table[d] = static_cast<std::uint8_t>(value);
    value = (value + 1) % kRokuyoCycle;
  }
}

std::string RokuyoName(int value, int rokuyoType) {
  if (rokuyoType < 0 || rokuyoType >= static_cast<int>(kRokuyoNames.size())) return {};
  if (value < 0 || value >= kRokuyoCycle) return {};
  return std::string(kRokuyoNames[static_cast<std::size_t>(rokuyoType)][static_cast<std::size_t>(value)]);
}

std::string RokuyoLabel(int day, const Kyureki& table, int rokuyoType) {
  if (day < 1 || day > static_cast<int>(table.size())) return {};
  return RokuyoName(table[static_cast<std::size_t>(day - 1)], rokuyoType);
}

}  // namespace koyomaru
