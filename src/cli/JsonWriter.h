// A minimal writer of JSON values for the program's reports.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zerevuviv {

// Bytes of names and comments come from files and are not necessarily UTF-8:
// valid UTF-8 passes through, any other byte is written as \u00XX (Latin-1).
std::string JsonString(const std::string& bytes);
std::string JsonNumber(double value);

}  // namespace zerevuviv
