#pragma once
// Positions of the Sun and the Moon and the instants the old calendar is
// reckoned from: new moons and the Sun's arrival at a given longitude.
// Instants are Julian days of Universal Time; positions are apparent
// ecliptic longitudes of date in degrees.

#include <chrono>

namespace koyomaru::astro {

constexpr double kJulianDayOfUnixEpoch = 2440587.5;  // 1970-01-01 00:00 UT
constexpr double kJstOffsetDays = 9.0 / 24.0;

// Terrestrial Time minus Universal Time in seconds, by the polynomial model
// of Espenak and Meeus (2006); years beyond it keep its last branch.
double DeltaTSeconds(double decimalYear);
double TerrestrialFromUniversal(double jdUT);
double UniversalFromTerrestrial(double jdTT);

// Apparent longitudes (VSOP87 for the Sun, ELP 2000-82B for the Moon, both
// precessed to the equinox of date, with nutation, aberration and light
// time) at an instant of Terrestrial Time.
double SunApparentLongitude(double jdTT);
double MoonApparentLongitude(double jdTT);

// The Moon's apparent longitude minus the Sun's, in (-180, 180].
double Elongation(double jdTT);
// The same from a handful of the largest lunar and solar terms: a few
// arc minutes off, but thousands of times cheaper.  Finds the new moons
// before the full theories refine them.
double RoughElongation(double jdTT);

// Lunation number 0 is the new moon of 2000-01-06.
int LunationNear(double jdUT);
// The instant (UT) of new moon `lunation` by the full theories.
double NewMoonInstant(int lunation);
// The instant (UT) of the new moon `lunation` by the rough terms.
double RoughNewMoonInstant(int lunation);
// The JST date of new moon `lunation`.  The full theories are consulted only
// when the rough instant lies within kRoughMarginMinutes of JST midnight;
// elsewhere both give the same date.
std::chrono::sys_days NewMoonJstDate(int lunation);
// The JST date on which the elongation of lunation `lunation` reaches
// `phase` degrees (0, 90, 180 or 270), by the same rule.
std::chrono::sys_days MoonPhaseJstDate(int lunation, double phase);
// The rough terms miss by at most about a quarter of an hour in 1900-2100.
constexpr double kRoughMarginMinutes = 40.0;
// For the quarters and the full moon they miss by at most 13.5 minutes
// (checked for every one of 1900-2100); each full evaluation costs
// milliseconds, so the notes keep their margin narrower.
constexpr double kRoughQuarterMarginMinutes = 20.0;

// The instant (UT) at which the Sun's apparent longitude reaches
// `longitude` degrees, the one nearest `jdUTNear` (within about half a year).
double SolarLongitudeInstant(double longitude, double jdUTNear);

// The JST date of that instant.  The rough solar terms (without nutation,
// within about a hundredth of a degree) decide it unless the instant lies
// within kRoughMarginMinutes of JST midnight.
std::chrono::sys_days SolarLongitudeJstDate(double longitude, double jdUTNear);

double JulianDayOf(std::chrono::sys_days date);  // at 00:00 UT
std::chrono::sys_days JstDateOf(double jdUT);
// Minutes between an instant and the nearest JST midnight.
double MinutesFromJstMidnight(double jdUT);

}  // namespace koyomaru::astro
