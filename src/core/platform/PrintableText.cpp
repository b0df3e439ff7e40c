/*
 * Copies text while turning whatever is not printable UTF-8 into \xNN escapes. PrintableText asks
 * PrintableSequence how many bytes at the current position form one printable character. Zero
 * means that one byte is escaped and decoding resumes at the next, so a broken sequence costs no
 * valid text after it.
 */
#include "platform/PrintableText.h"

#include <cstdio>

namespace zerevuviv {

namespace {

// The length of the UTF-8 sequence of a printable character at text[i], or 0.
std::size_t PrintableSequence(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = byte(i);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  std::size_t length = 0;
  unsigned codePoint = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // Checked before the loop, so a sequence cut short by the end of the text is refused unread.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (byte(i + k) & 0x3F);
  }
  // Indexed by length: E0 80 80 decodes to 0, below 0x800, and is refused.
  const unsigned shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < shortest[length] || codePoint > 0x10FFFF) return 0;  // overlong or beyond Unicode
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;             // surrogates
  if (codePoint < 0xA0) return 0;                                       // C1 controls
  return length;
}

}  // namespace

std::string PrintableText(const std::string& text, bool keepLineBreaks) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = keepLineBreaks && text[i] == '\n' ? 1 : PrintableSequence(text, i);
    if (length > 0) {
      shown.append(text, i, length);
      i += length;
    } else {
      // An escape takes four characters and the terminating null: byte 0x1B gives \x1B.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i]));
      shown += escaped;
      ++i;
    }
  }
  return shown;
}

}  // namespace zerevuviv
