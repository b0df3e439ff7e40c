// The page interpreter: one page's DVI commands into the display list, in
// pixels of the font resolution. The opcode layer below it (the parameter
// table, font selection, reading specials and font definitions) is shared
// with the prescan, which walks the same commands.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dvi/DviDocument.h"

namespace zerevuviv {

// DVI opcodes, as the DVI standard numbers them.
enum TDviOpcode : std::uint8_t {
  OpSetChar0 = 0,
  OpSet1 = 128,
  OpSetRule = 132,
  OpPut1 = 133,
  OpPutRule = 137,
  OpNop = 138,
  OpBop = 139,
  OpEop = 140,
  OpPush = 141,
  OpPop = 142,
  OpRight1 = 143,
  OpW0 = 147,
  OpW1 = 148,
  OpX0 = 152,
  OpX1 = 153,
  OpDown1 = 157,
  OpY0 = 161,
  OpY1 = 162,
  OpZ0 = 166,
  OpZ1 = 167,
  OpFntNum0 = 171,
  OpFnt1 = 235,
  OpXxx1 = 239,
  OpFntDef1 = 243,
  OpPre = 247,
  OpPost = 248,
  OpPostPost = 249,
};

// Bytes of fixed parameters after each opcode; -1 for the opcodes that may
// not stand inside a page (247..255). For xxx this is the length field, for
// fnt_def the number plus checksum, scale and design size; the variable
// part behind them is read by ReadSpecial and SkipFontDefinition.
extern const std::array<std::int8_t, 256> DviParameterBytes;

// A special shorter than this is read and dispatched; a longer one is
// skipped whole.
constexpr std::uint32_t SpecialLengthLimit = 255;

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

// Handles a fnt_num or fnt command (the reader stands after the opcode):
// selects the font, and records it as CurrentCcFont when it is Chinese.
void ExecuteFontCommand(TDviDocument& document, std::uint8_t opcode, TPageFont& font);

// Fails unless a font command has come before a character on this page.
void RequireFont(TDviDocument& document, const TPageFont& font);

// Reads an xxx command's length and text (the reader stands after the
// opcode). true with `text` filled (cut at a zero byte, as the specials
// read it) when the special is shorter than SpecialLengthLimit; otherwise
// its bytes are skipped and the result is false. `text` keeps its capacity.
bool ReadSpecial(TByteReader& reader, std::uint8_t opcode, std::string& text);

// Skips the rest of a fnt_def command (the reader stands after the opcode).
void SkipFontDefinition(TByteReader& reader, std::uint8_t opcode);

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
