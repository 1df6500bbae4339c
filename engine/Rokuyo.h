#pragma once
// Rokuyo labels: the six-day cycle printed under the day numbers.  The
// engine does not compute the lunisolar calendar; the user keeps one value
// per day of the month and the label follows from it.

#include <array>
#include <cstdint>
#include <string>

namespace koyomaru {

// One value 0..5 per day 1..31 (entry d - 1 belongs to day d).  The same
// values serve whatever month is drawn; days a month lacks are kept.
using Kyureki = std::array<std::uint8_t, 31>;

constexpr int kRokuyoCycle = 6;
// Name tables, one per item of the rokuyo style list.
constexpr int kRokuyoTypeCount = 3;

// Gives day `day` the value `value` and restarts the cycle there: days
// day, day + 1, ... 31 get value, value + 1, ... modulo 6.  Earlier days keep
// theirs.  A day outside 1..31 or a value outside 0..5 changes nothing.
void FillKyureki(Kyureki& table, int day, int value);

// The name of rokuyo value 0..5 in name table `rokuyoType` 0..2, or empty
// for arguments outside their ranges.
std::string RokuyoName(int value, int rokuyoType);

// The two-kanji label of `day` in name table `rokuyoType` 0..2, or empty for
// arguments outside their ranges.
std::string RokuyoLabel(int day, const Kyureki& table, int rokuyoType);

}  // namespace koyomaru
