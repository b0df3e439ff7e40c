/*
 * Parses the two colon-separated search requests, giving nothing when a field is malformed or out
 * of range. Both cut at the first two colons and check the numbers with helpers that accept a
 * piece only as a whole.
 */
#include "sync/SyncRequests.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace zerevuviv {

namespace {

// Decimal digits alone, their value in lowest .. highest.
bool ParseCount(const std::string& text, long lowest, long highest, long& value) {
  // Ten digits cap the length; where long is too narrow for them, strtol returns its largest
  // value, which the callers' limits reject.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::strtol(text.c_str(), nullptr, 10);
  return value >= lowest && value <= highest;
}

bool ParseCoordinate(const std::string& text, double& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // Parsing must reach the string's own end, so trailing text fails. Overflow sets errno, and the
  // inf and nan that strtod accepts are stopped by isfinite.
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value) && std::fabs(value) < 1e7;
}

}  // namespace

std::optional<TSourceLocation> ParseSourceRequest(const std::string& text) {
  const std::size_t first = text.find(':');
  if (first == std::string::npos) return std::nullopt;
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string::npos || second + 1 >= text.size()) return std::nullopt;
  long line = 0, column = 0;
  if (!ParseCount(text.substr(0, first), 1, 100000000, line)) return std::nullopt;
  if (!ParseCount(text.substr(first + 1, second - first - 1), 0, 100000000, column)) return std::nullopt;
  return TSourceLocation{text.substr(second + 1), int(line), int(column)};
}

std::optional<TPagePoint> ParsePagePointRequest(const std::string& text) {
  const std::size_t first = text.find(':');
  if (first == std::string::npos) return std::nullopt;
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string::npos) return std::nullopt;
  long page = 0;
  TPagePoint point;
  if (!ParseCount(text.substr(0, first), 0, 65535, page)) return std::nullopt;
  if (!ParseCoordinate(text.substr(first + 1, second - first - 1), point.x)) return std::nullopt;
  // A third colon ends up in this piece and makes it fail.
  if (!ParseCoordinate(text.substr(second + 1), point.y)) return std::nullopt;
  point.page = int(page);
  return point;
}

}  // namespace zerevuviv
