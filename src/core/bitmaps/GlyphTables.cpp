/*
 * Binary searches over sorted glyph records, and the arithmetic that turns a slot and code into
 * GB2312 numbers: QuWeiNumber and GbCode take GbSequenceNumber's result.
 */
#include "bitmaps/GlyphTables.h"

namespace zerevuviv {

std::int32_t FindPkGlyph(const TPkGlyphTable& table, std::size_t font, std::uint8_t code) {
  // An unbuilt table has FontCount 0, so Begin and End never index an empty start.
  if (font >= table.FontCount()) return -1;
  // Invariant: the record, if present, lies in [low, high).
  std::uint32_t low = table.Begin(font), high = table.End(font);
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    const std::uint8_t c = table.glyphs[middle].code;
    if (c == code) return std::int32_t(middle);
    if (c < code)
      low = middle + 1;
    else
      high = middle;
  }
  return -1;
}

std::int32_t FindCjkGlyph(const TZitiSlot& slot, std::uint16_t code, std::uint8_t sizeIndex) {
  // Matches the sort order, code before size: code 2, size 3 gives 0x203.
  const std::uint32_t key = std::uint32_t(code) << 8 | sizeIndex;
  std::size_t low = 0, high = slot.glyphs.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const TCjkGlyph& g = slot.glyphs[middle];
    const std::uint32_t k = std::uint32_t(g.code) << 8 | g.sizeIndex;
    if (k == key) return std::int32_t(middle);
    if (k < key)
      low = middle + 1;
    else
      high = middle;
  }
  return -1;
}

int GbSequenceNumber(int slot, int code) {
  if (slot == 1) return code;
  return slot % 2 == 0 ? code + 1410 : code + 5170;
}

// 1410 is 15 full rows of 94, giving 1601 here and 0xB0A1 in GbCode.
int QuWeiNumber(int f) { return (f / 94 + 1) * 100 + f % 94 + 1; }

int GbCode(int f) { return (0xA1 + f / 94) * 256 + 0xA1 + f % 94; }

}  // namespace zerevuviv
