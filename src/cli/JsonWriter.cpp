/*
 * Turns strings and doubles into JSON text for the report printers. Strings are copied byte by
 * byte or one UTF-8 sequence at a time, with an escape wherever the raw bytes could break the JSON
 * or disturb a terminal.
 */
#include "JsonWriter.h"

#include <cmath>

namespace zerevuviv {

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  // A sequence cut off by the end of the string is refused before its missing bytes are read.
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace

std::string JsonString(const std::string& bytes) {
  std::string out = "\"";
  char escape[8];
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x80) {
      const std::size_t length = Utf8SequenceLength(bytes, i);
      const bool c1Control = length == 2 && c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0;
      if (c1Control) {  // U+0080 .. U+009F, which some terminals obey
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(bytes[i + 1]));
        out += escape;
        i += 2;
        continue;
      }
      if (length > 0) {
        out.append(bytes, i, length);
        i += length;
        continue;
      }
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += char(c);
    }
    // Only the cases that used up a single byte get here; the sequences above advance i
    // themselves.
    ++i;
  }
  return out + "\"";
}

std::string JsonNumber(double value) {
  // JSON has no way to write infinity or NaN.
  if (!std::isfinite(value)) return "null";
  char buffer[40];
  // 17 significant digits are enough to read back the same double; 0.1 prints as
  // 0.10000000000000001.
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

}  // namespace zerevuviv
