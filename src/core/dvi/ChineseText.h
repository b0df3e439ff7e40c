// Chinese characters in DVI: two character codes of a ccfnt font make one
// GB2312 code; the code and the current ziti choose one of the 54 ziti
// slots. Also the ziti state with its stack, and the placement of a
// character as a TItemType::Hanzi item.
#pragma once

#include <cstdint>

#include "dvi/DviDocument.h"

namespace zerevuviv {

constexpr std::size_t ZitiStackDepth = 16;

struct TSlotIndex {
  int slot = 0;
  int index = 0;  // within the slot's range, counted from 0
};

// The linear code of a byte pair: (row - 1) * 94 + (cell - 1) for bytes
// 33..126.
inline int HanziCode(int first, int second) { return std::int16_t(first * 94 + second - 3135); }

// A code is valid below the last bound; level-2 codes are invalid under
// ziti 0, whose slot 1 has room only for the symbol rows.
bool IsValidHanziCode(const TDviFile& file, const TPageState& page, int code);
TSlotIndex SlotOf(const TDviFile& file, const TPageState& page, int code);
// Codes in the slot's range: the symbol range for slot 1, the level-2 range
// for the other odd slots, the level-1 range for the even ones.
int SlotRangeSize(const TDviFile& file, int slot);

// Rows of a Chinese character t pixels high that stand above its baseline
// row: all of it in a Mer2Dvi document, four fifths otherwise.
int HanziBaseRows(const TDviFile& file, int t);

// The size at which `slot` draws a character of Chinese font `font`: the
// font loader's entry in SlotCellSizes, or the nominal cell before fonts
// are loaded.
TCellSize SlotCellSize(const TFontTables& fonts, int slot, int font);

// A ziti character: "?" pushes the current ziti, ">" pops it, "@" and the
// letters select a ziti (either case); anything else is "Invalid ziti".
void SetZiti(TDviDocument& document, int ch);

// Feeds one byte of a Chinese font. true when it completes a valid code,
// given in `code`. A first byte is held as pending. An invalid pair asks the
// user: on Yes it is ignored (false); on No the operation ends.
bool CompleteHanziCode(TDviDocument& document, std::uint8_t byte, int& code);

// Drops a pending first byte with the notice "Incomplete Chinese
// character(s) ignored"; does nothing when none is pending.
void DropPendingHanzi(TDviDocument& document);

// Places a valid code at (h, v) in the current Chinese font and returns the
// advance (the font's design size).
std::int32_t PlaceHanzi(TDviDocument& document, int code, std::int32_t h, std::int32_t v);

}  // namespace zerevuviv
