// The DVI specials the program understands. A special's text is what its
// xxx command holds, up to its first zero byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dvi/DviDocument.h"

namespace zerevuviv {

// Name bytes the picture-name buffer keeps for each picture of a page.
constexpr std::size_t PictureNameBytes = 256;

// "ZiTi=" in exactly this case; the sixth character is the ziti.
bool IsZitiSpecial(const std::string& text);
// The ziti character of a ZiTi= special; a zero when the text ends after "=".
inline std::uint8_t ZitiSpecialCharacter(const std::string& text) {
  return text.size() > 5 ? std::uint8_t(text[5]) : 0;
}
// "BMF=" in any case with a name after it.
bool IsPictureSpecial(const std::string& text);
// "COLOR=" in any case with a value after it.
bool IsColorSpecial(const std::string& text);
// "em:" in any case, whether or not a command follows.
bool IsEmSpecial(const std::string& text);
// "em:" in any case followed by an em: command that parses: one item.
bool IsCountedEmSpecial(const std::string& text);

// COLOR= forms by their first value: n >= 0 records n; -1, a, b a rectangle
// (width a, height b); -2, p1 .. p8 a pattern whose bytes fill width,
// height, x and y, each word's low byte first (fewer bytes repeat to fill
// eight). Colours are recorded, never drawn.
constexpr std::int16_t ColorRectangle = -1, ColorPattern = -2;
constexpr std::uint32_t ColorRectangleRef = 0x8000, ColorPatternRef = 0x8001;
// The TItemType::Color of the text after "COLOR=": 0, or 1 when it records nothing.
int ParseColorSpecial(const char* text, TDisplayItem& item);

// Acts on a special met at the DVI position (h, v).
void DispatchSpecial(TDviDocument& document, const std::string& text, std::int32_t h, std::int32_t v);

}  // namespace zerevuviv
