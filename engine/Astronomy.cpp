#include "engine/Astronomy.h"

#include <libnova/lunar.h>
#include <libnova/nutation.h>
#include <libnova/solar.h>

#include <cmath>
#include <numbers>

namespace koyomaru::astro {
namespace {

constexpr double kJ2000 = 2451545.0;
constexpr double kDaysPerCentury = 36525.0;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kArcSecond = 1.0 / 3600.0;  // in degrees
constexpr double kSynodicMonth = 29.530588861;
constexpr double kLunationZero = 2451550.09766;       // TT of the new moon of 2000-01-06
constexpr double kAberration = 20.4898 * kArcSecond;  // at 1 AU
constexpr double kLightKmPerDay = 299792.458 * kSecondsPerDay;
constexpr double kMoonMeanMotion = 13.176396;  // degrees per day

double Sin(double degrees) { return std::sin(degrees * kDegree); }
double Cos(double degrees) { return std::cos(degrees * kDegree); }
double Degrees(double radians) { return radians / kDegree; }

// Into [0, 360).
double Normalized(double degrees) {
  double d = std::fmod(degrees, 360.0);
  return d < 0 ? d + 360.0 : d;
}

// Into (-180, 180].
double Signed(double degrees) {
  double d = Normalized(degrees);
  return d > 180.0 ? d - 360.0 : d;
}

double CenturiesSinceJ2000(double jdTT) { return (jdTT - kJ2000) / kDaysPerCentury; }

double DecimalYearOf(double jd) { return 2000.0 + (jd - kJ2000) / 365.25; }

// Both theories as libnova gives them refer to the ecliptic and equinox of
// J2000; the calendar needs the equinox of date.  Precession of ecliptic
// coordinates by the IAU 1976 angles (Lieske), from J2000 to `jdTT`.
double PrecessedLongitude(double longitude, double latitude, double jdTT) {
  const double t = CenturiesSinceJ2000(jdTT);
  const double eta = (47.0029 * t - 0.03302 * t * t + 0.000060 * t * t * t) * kArcSecond;
  const double pi = 174.876384 - 869.8089 * kArcSecond * t + 0.03536 * kArcSecond * t * t;
  const double p = (5029.0966 * t + 1.11113 * t * t - 0.000006 * t * t * t) * kArcSecond;
  const double a = Cos(eta) * Cos(latitude) * Sin(pi - longitude) - Sin(eta) * Sin(latitude);
  const double b = Cos(latitude) * Cos(pi - longitude);
  return Normalized(p + pi - Degrees(std::atan2(a, b)));
}

double NutationInLongitude(double jdTT) {
  ln_nutation nutation{};
  ln_get_nutation(jdTT, &nutation);
  return nutation.longitude;
}

// Mean arguments of the lunar theory, degrees.
struct TLunarArguments {
  double meanLongitude, elongation, sunAnomaly, moonAnomaly, latitudeArgument;
};

TLunarArguments LunarArgumentsAt(double t) {
  return {218.3164477 + 481267.88123421 * t, 297.8501921 + 445267.1114034 * t, 357.5291092 + 35999.0502909 * t,
          134.9633964 + 477198.8675055 * t, 93.2720950 + 483202.0175233 * t};
}

// The named inequalities: equation of the centre, evection, variation,
// the second centre term, annual equation, reduction to the ecliptic and
// the largest of the rest.  Together they miss by a few arc minutes.
double RoughMoonLongitude(double t) {
  const auto [l, d, m, mm, f] = LunarArgumentsAt(t);
  return l + 6.288774 * Sin(mm) + 1.274027 * Sin(2 * d - mm) + 0.658314 * Sin(2 * d) + 0.213618 * Sin(2 * mm) -
         0.185116 * Sin(m) - 0.114332 * Sin(2 * f) + 0.058793 * Sin(2 * d - 2 * mm) + 0.057066 * Sin(2 * d - m - mm) +
         0.053322 * Sin(2 * d + mm) + 0.045758 * Sin(2 * d - m) + 0.040923 * Sin(m - mm) - 0.034720 * Sin(d) -
         0.030383 * Sin(m + mm) + 0.015327 * Sin(2 * d - 2 * f) - 0.012528 * Sin(mm + 2 * f) +
         0.010980 * Sin(mm - 2 * f) + 0.010675 * Sin(4 * d - mm) + 0.010034 * Sin(3 * mm) +
         0.008548 * Sin(4 * d - 2 * mm) - 0.007888 * Sin(2 * d + m - mm) - 0.006766 * Sin(2 * d + m) -
         0.005163 * Sin(mm - d) + 0.004987 * Sin(d + m) + 0.004036 * Sin(2 * d - m + mm);
}

// The Sun's mean longitude with its equation of the centre and aberration.
double RoughSunLongitude(double t) {
  const double m = 357.52911 + 35999.05029 * t;
  const double centre = (1.914602 - 0.004817 * t) * Sin(m) + 0.019993 * Sin(2 * m) + 0.000289 * Sin(3 * m);
  return 280.46646 + 36000.76983 * t + centre - 0.00569;
}

double MeanNewMoon(int lunation) { return kLunationZero + kSynodicMonth * lunation; }

// The elongation past `phase` degrees, in (-180, 180]; the new moon keeps
// the plain elongation so that its instants stay what they always were.
double PastPhase(double elongation, double phase) { return phase == 0.0 ? elongation : Signed(elongation - phase); }

// Newton's method on the elongation from the mean phase; the slope is
// taken from the rough terms, close enough for the full theory to converge.
double RoughPhaseTT(int lunation, double phase) {
  double jd = MeanNewMoon(lunation) + kSynodicMonth * phase / 360.0;
  for (int i = 0; i < 8; ++i) {
    const double slope =
        (PastPhase(RoughElongation(jd + 0.01), phase) - PastPhase(RoughElongation(jd - 0.01), phase)) / 0.02;
    const double step = PastPhase(RoughElongation(jd), phase) / slope;
    jd -= step;
    if (std::abs(step) < 1e-7) break;
  }
  return jd;
}

double RoughNewMoonTT(int lunation) { return RoughPhaseTT(lunation, 0.0); }

double RoughSlope(double jdTT) { return Signed(RoughElongation(jdTT + 0.01) - RoughElongation(jdTT - 0.01)) / 0.02; }

// Newton's method with the Sun's mean motion for the slope: the instant (TT)
// at which `sunLongitude` reaches `longitude`, to `toleranceSeconds`.
template <typename F>
double SunReachesTT(F sunLongitude, double longitude, double jdTT, double toleranceSeconds) {
  constexpr double kSunMeanMotion = 360.0 / 365.2422;
  for (int i = 0; i < 10; ++i) {
    const double step = Signed(sunLongitude(jdTT) - longitude) / kSunMeanMotion;
    jdTT -= step;
    if (std::abs(step) * kSecondsPerDay < toleranceSeconds) break;
  }
  return jdTT;
}

}  // namespace

double DeltaTSeconds(double y) {
  if (y < 1900) {
    const double t = y - 1860;
    return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * t * t * t - 0.0004473624 * std::pow(t, 4) +
           std::pow(t, 5) / 233174;
  }
  if (y < 1920) {
    const double t = y - 1900;
    return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * std::pow(t, 4);
  }
  if (y < 1941) {
    const double t = y - 1920;
    return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
  }
  if (y < 1961) {
    const double t = y - 1950;
    return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
  }
  if (y < 1986) {
    const double t = y - 1975;
    return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
  }
  if (y < 2005) {
    const double t = y - 2000;
    return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * std::pow(t, 4) +
           0.00002373599 * std::pow(t, 5);
  }
  if (y < 2050) {
    const double t = y - 2000;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
  }
  const double u = (y - 1820) / 100;
  return -20 + 32 * u * u - 0.5628 * (2150 - y);
}

double TerrestrialFromUniversal(double jdUT) { return jdUT + DeltaTSeconds(DecimalYearOf(jdUT)) / kSecondsPerDay; }

double UniversalFromTerrestrial(double jdTT) { return jdTT - DeltaTSeconds(DecimalYearOf(jdTT)) / kSecondsPerDay; }

double SunApparentLongitude(double jdTT) {
  ln_helio_posn sun{};
  ln_get_solar_geom_coords(jdTT, &sun);
  return Normalized(PrecessedLongitude(sun.L, sun.B, jdTT) + NutationInLongitude(jdTT) - kAberration / sun.R);
}

double MoonApparentLongitude(double jdTT) {
  ln_rect_posn moon{};
  ln_get_lunar_geo_posn(jdTT, &moon, 0);
  const double distance = std::sqrt(moon.X * moon.X + moon.Y * moon.Y + moon.Z * moon.Z);
  const double longitude = Degrees(std::atan2(moon.Y, moon.X));
  const double latitude = Degrees(std::asin(moon.Z / distance));
  // Light takes about 1.3 s from the Moon; it is seen where it was then.
  const double lightTime = distance / kLightKmPerDay * kMoonMeanMotion;
  return Normalized(PrecessedLongitude(longitude, latitude, jdTT) + NutationInLongitude(jdTT) - lightTime);
}

double Elongation(double jdTT) { return Signed(MoonApparentLongitude(jdTT) - SunApparentLongitude(jdTT)); }

double RoughElongation(double jdTT) {
  const double t = CenturiesSinceJ2000(jdTT);
  return Signed(RoughMoonLongitude(t) - RoughSunLongitude(t));
}

int LunationNear(double jdUT) {
  return static_cast<int>(std::lround((TerrestrialFromUniversal(jdUT) - kLunationZero) / kSynodicMonth));
}

double RoughNewMoonInstant(int lunation) { return UniversalFromTerrestrial(RoughNewMoonTT(lunation)); }

double NewMoonInstant(int lunation) {
  double jd = RoughNewMoonTT(lunation);
  const double slope = RoughSlope(jd);
  // From minutes away each step gains about three orders of magnitude.
  for (int i = 0; i < 4; ++i) {
    const double step = Elongation(jd) / slope;
    jd -= step;
    if (std::abs(step) * kSecondsPerDay < 0.5) break;
  }
  return UniversalFromTerrestrial(jd);
}

std::chrono::sys_days NewMoonJstDate(int lunation) { return MoonPhaseJstDate(lunation, 0.0); }

std::chrono::sys_days MoonPhaseJstDate(int lunation, double phase) {
  const double roughTT = RoughPhaseTT(lunation, phase);
  const double rough = UniversalFromTerrestrial(roughTT);
  const double margin = phase == 0.0 ? kRoughMarginMinutes : kRoughQuarterMarginMinutes;
  if (MinutesFromJstMidnight(rough) > margin) return JstDateOf(rough);
  // One step of the full theory lands within seconds, a second within a
  // fraction of one; only an instant that close to midnight needs it.
  const double slope = RoughSlope(roughTT);
  double jd = roughTT - PastPhase(Elongation(roughTT), phase) / slope;
  if (MinutesFromJstMidnight(UniversalFromTerrestrial(jd)) < 1.0) jd -= PastPhase(Elongation(jd), phase) / slope;
  return JstDateOf(UniversalFromTerrestrial(jd));
}

double SolarLongitudeInstant(double longitude, double jdUTNear) {
  return UniversalFromTerrestrial(
      SunReachesTT(SunApparentLongitude, longitude, TerrestrialFromUniversal(jdUTNear), 0.5));
}

std::chrono::sys_days SolarLongitudeJstDate(double longitude, double jdUTNear) {
  const auto roughSun = [](double jdTT) { return RoughSunLongitude(CenturiesSinceJ2000(jdTT)); };
  const double rough =
      UniversalFromTerrestrial(SunReachesTT(roughSun, longitude, TerrestrialFromUniversal(jdUTNear), 1.0));
  if (MinutesFromJstMidnight(rough) > kRoughMarginMinutes) return JstDateOf(rough);
  return JstDateOf(SolarLongitudeInstant(longitude, rough));
}

double JulianDayOf(std::chrono::sys_days date) {
  return kJulianDayOfUnixEpoch + static_cast<double>(date.time_since_epoch().count());
}

std::chrono::sys_days JstDateOf(double jdUT) {
  return std::chrono::sys_days{
      std::chrono::days{static_cast<int>(std::floor(jdUT - kJulianDayOfUnixEpoch + kJstOffsetDays))}};
}

double MinutesFromJstMidnight(double jdUT) {
  const double local = jdUT - kJulianDayOfUnixEpoch + kJstOffsetDays;
  const double fraction = local - std::floor(local);
  return std::min(fraction, 1.0 - fraction) * 1440.0;
}

}  // namespace koyomaru::astro
