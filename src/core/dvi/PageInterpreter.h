// The page interpreter: one page's DVI commands into the display list, in
// pixels of the font resolution. It runs on the command walker, as do the
// prescan and the virtual-font packets; font selection and the reading of
// specials below are shared with the prescan.
#pragma once

#include <cstdint>
#include <string>

#include "base/DviOpcodes.h"
#include "dvi/DviDocument.h"

namespace zerevuviv {

// The font of the page being read: none until its first font command.
struct TPageFont {
  int index = -1;         // into PkFonts or CcFonts by FontKind; -1 for the dummy font
  bool selected = false;  // a font command has been met on this page
};

// 0 when the page's display list is complete, 1 on failure (reported, the
// document closed). `page` counts from 0 in Pages, below PageCount.
int InterpretPage(TDviDocument& document, int page);

// The index of font number k (0..255) and FontKind; an undefined number
// fails with "Undefined font no.: %d, location=%ld".
int SelectFont(TDviDocument& document, int number);

// Selects font `number` (taken modulo 256) for the page and records it as
// CurrentCcFont when it is Chinese.
void SelectPageFont(TDviDocument& document, std::uint32_t number, TPageFont& font);

// Fails unless a font command has come before a character on this page.
void RequireFont(TDviDocument& document, const TPageFont& font);

// Reads the `length` bytes of a special's text (the reader stands on them).
// true with `text` filled (cut at a zero byte, as the specials read it) when
// the special is shorter than SpecialLengthLimit, or a PostScript special
// up to PsSpecialLengthLimit; otherwise its bytes are skipped and the result
// is false. `text` keeps its capacity.
bool ReadSpecial(TByteReader& reader, std::uint32_t length, std::string& text);

// Places character c of the current font at (h, v) and returns the advance
// it leaves, in DVI units.
std::int32_t SetCharacter(TDviDocument& document, int font, std::uint8_t c, std::int32_t h, std::int32_t v);

// The item of a rule of height a and width b (DVI units) at (h, v); it
// stands on the reference row.
void AppendRule(TDviDocument& document, std::int32_t a, std::int32_t b, std::int32_t h, std::int32_t v);

// Appends to the display list; a full list means the page holds more items
// than the prescan counted, i.e. the file changed underneath.
void AppendItem(TDviDocument& document, const TDisplayItem& item);

}  // namespace zerevuviv
