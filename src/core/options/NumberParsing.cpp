/*
 * Turns text into numbers in the same way whatever the locale, and rounds doubles to integers
 * within their type's limits. The three separator-aware parsers write their result only after the
 * last check that can fail, and return how far they read so that a caller can go on from there.
 * The two leading-value readers cannot fail: they take what they can from the front and ignore the
 * rest. Apart from DecimalValue, which is given a range, the parsers need text ending in a NUL.
 */
#include "options/NumberParsing.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale.h>
#include <stdlib.h>

namespace zerevuviv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNumberChar(char c) { return IsDigit(c) || c == '.'; }

// Spaces only: ParseNumber and ParseInteger know no other blank.
const char* SkipSpaces(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

// Consumes the character after a number: the separator (the terminating
// position itself when the separator is 0), or nothing at the end of the
// text. nullptr when something else follows.
const char* AfterSeparator(const char* p, char separator) {
  // With separator 0 the terminator itself matches here and is counted as consumed.
  if (ToUpperAscii(*p) == ToUpperAscii(separator)) return p + 1;
  // A missing separator at the end of the text is accepted but not counted: "600" read with ":"
  // gives 3, so the caller finds '\0' at that offset and knows that no second value follows.
  return *p == '\0' ? p : nullptr;
}

// The unit whose name equals [begin, end) without regard to case, or -1.
int UnitIndexOf(const char* begin, const char* end) {
  // Also keeps the reads of begin[1] below inside the range.
  if (end - begin != 2) return -1;
  for (int i = 0; i < LengthUnitCount; ++i) {
    const char* name = LengthUnits[i].name;
    if (ToUpperAscii(begin[0]) == ToUpperAscii(name[0]) && ToUpperAscii(begin[1]) == ToUpperAscii(name[1])) return i;
  }
  return -1;
}

template <class Int>
Int RoundTo(double value) {
  // NaN would fail both limit comparisons below and reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  // Rounding the magnitude makes halves symmetric: 2.5 gives 3 and -2.5 gives -3.
  const double magnitude = std::trunc(std::fabs(value) + 0.5);
  const double rounded = value < 0 ? -magnitude : magnitude;
  // The limits are compared as doubles before the cast, since casting a double outside the type's
  // range is undefined.
  if (rounded <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (rounded >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(rounded);
}

}  // namespace

bool DecimalValue(const char* begin, const char* end, double& value) {
  const char* prefixEnd = begin;
  bool point = false;
  for (; prefixEnd != end && (IsDigit(*prefixEnd) || (*prefixEnd == '.' && !point)); ++prefixEnd) {
    point = point || *prefixEnd == '.';
  }
  // from_chars reads without regard to the locale, which a GUI may have set.
  double result = 0;
  const std::errc error = std::from_chars(begin, prefixEnd, result, std::chars_format::fixed).ec;
  if (error == std::errc::result_out_of_range) {
    // A fraction too small is 0; an integer part that does not fit is too big.
    for (const char* p = begin; p != prefixEnd && *p != '.'; ++p) {
      // from_chars reports too large and too small alike; a nonzero digit before the point tells
      // them apart.
      if (*p != '0') return false;
    }
    result = 0;
  } else if (error != std::errc()) {
    result = 0;
  }
  value = result;
  return true;
}

int ParseNumber(const char* text, char separator, double& value) {
  const char* p = SkipSpaces(text);
  const bool negative = *p == '-';
  if (negative) ++p;
  const char* run = p;
  int points = 0;
  for (; IsNumberChar(*p); ++p) points += *p == '.';
  const char* runEnd = p;
  // "1.2.3" is refused here, while ParseLength reads it as 1.2.
  if (run == runEnd || points > 1) return 0;
  const char* end = AfterSeparator(SkipSpaces(runEnd), separator);
  double magnitude = 0;
  if (end == nullptr || !DecimalValue(run, runEnd, magnitude)) return 0;
  value = negative ? -magnitude : magnitude;
  return static_cast<int>(end - text);
}

int ParseInteger(const char* text, char separator, std::int16_t& value) {
  const char* p = SkipSpaces(text);
  const bool negative = *p == '-';
  if (negative) ++p;
  const char* run = p;
  std::int32_t magnitude = 0;  // stays below 2^16 + 10: larger runs fail at once
  for (; IsDigit(*p); ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > 32768) return 0;
  }
  if (p == run) return 0;
  const std::int32_t signedValue = negative ? -magnitude : magnitude;
  // 32768 passes the loop only for the sake of -32768; without a minus it is refused here.
  if (signedValue > std::numeric_limits<std::int16_t>::max()) return 0;
  const char* end = AfterSeparator(SkipSpaces(p), separator);
  if (end == nullptr) return 0;
  value = static_cast<std::int16_t>(signedValue);
  return static_cast<int>(end - text);
}

int ParseLength(const char* text, char separator, TLength& length) {
  const char* end = separator != 0 ? std::strchr(text, separator) : nullptr;
  if (end == nullptr) end = text + std::strlen(text);
  const char* p = text;
  while (p != end && IsBlank(*p)) ++p;
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  const char* run = p;
  while (p != end && IsNumberChar(*p)) ++p;
  // A length without digits counts as one unit, so an empty text gives 1 in UnitCm.
  double value = 1;
  if (run != p && !DecimalValue(run, p, value)) return 0;
  while (p != end && IsBlank(*p)) ++p;
  const char* unitEnd = end;
  while (unitEnd != p && IsBlank(unitEnd[-1])) --unitEnd;
  const int unit = p == unitEnd ? UnitCm : UnitIndexOf(p, unitEnd);
  if (unit < 0) return 0;
  length.value = negative ? -value : value;
  length.unit = static_cast<std::int16_t>(unit);
  // The 1 is added even when no separator was found, which puts the offset past the terminator; a
  // caller reading on from it must first make sure the separator is there, as SetBorder does.
  return static_cast<int>(end - text) + 1;
}

std::int32_t LeadingInteger(const char* text) {
  while (IsBlank(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  constexpr std::int64_t Limit = std::numeric_limits<std::int32_t>::max();
  std::int64_t magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // Held at 2^31, one above the positive limit, so that -2147483648 can still be reached; more
    // digits leave it there and cannot overflow 64 bits.
    magnitude = std::min<std::int64_t>(magnitude * 10 + (*text - '0'), Limit + 1);
  }
  if (negative) return static_cast<std::int32_t>(-magnitude);
  return static_cast<std::int32_t>(std::min(magnitude, Limit));
}

double LeadingDecimal(const char* text) {
  // strtod_l with the C locale reads exactly what atof reads in a C program.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return strtod_l(text, nullptr, cLocale);
}

std::int32_t RoundLong(double value) { return RoundTo<std::int32_t>(value); }

std::int16_t RoundShort(double value) { return RoundTo<std::int16_t>(value); }

void AppendDirSeparator(std::string& path) {
  // An empty path stays empty, as a lone "/" would name the root directory.
  if (path.empty()) return;
  const char last = path.back();
  if (last != '/' && last != ':' && last != '\\') path += '/';
}

}  // namespace zerevuviv
