// The small parsers shared by the options, the specials and the page view.
#pragma once

#include <cstdint>
#include <string>

#include "options/ViewerOptions.h"

namespace zerevuviv {

// Upper case of ASCII letters only, whatever the locale.
inline char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The blanks that separate option tokens and surround lengths: space, tab,
// line feed, vertical tab, form feed, carriage return.
inline bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Each returns the number of characters consumed, 0 on failure, and leaves
// its result untouched on failure. A separator of 0 stands for the end of the
// text. A value that does not fit its type (a double, a 16-bit integer) is a
// failure.
int ParseNumber(const char* text, char separator, double& value);
int ParseInteger(const char* text, char separator, std::int16_t& value);
int ParseLength(const char* text, char separator, TLength& length);

// The value of the longest prefix of [begin, end) made of digits with at most
// one "." (as the C library reads "1.2.3" or "12abc"); 0 when that prefix is
// empty or "." alone. false when it does not fit a double.
bool DecimalValue(const char* begin, const char* end, double& value);

// The leading decimal integer as atol reads it (blanks, a sign, digits; none
// gives 0), held at the limits of a 32-bit integer.
std::int32_t LeadingInteger(const char* text);

// The leading decimal number as atof reads it in the C locale, whatever the
// program's locale (a Qt program runs in the user's): blanks, a sign, digits
// with a "." and an exponent, or "inf" and "nan"; no digits give 0.
double LeadingDecimal(const char* text);

// Nearest integer, halves away from zero. Values beyond the type's range give
// its nearest limit, NaN gives 0.
std::int32_t RoundLong(double value);
std::int16_t RoundShort(double value);

// Appends "/" to a non-empty path whose last character is not "/", ":" or "\\".
void AppendDirSeparator(std::string& path);

}  // namespace zerevuviv
