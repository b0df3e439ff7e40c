/*
 * Turns the bytes of a Chinese font into glyph items on the page. CompleteHanziCode pairs the
 * bytes, holding the first in the page state, and checks the resulting code; PlaceHanzi then maps
 * the code to a slot and a glyph and appends a display item. The current ziti, set by SetZiti,
 * enters both steps, so a code checked under one ziti must be placed under the same one.
 */
#include "dvi/ChineseText.h"

#include "base/DocumentError.h"
#include "dvi/DviScale.h"
#include "dvi/PageInterpreter.h"

namespace zerevuviv {

namespace {

const TMessage MissingHanziGlyph("非法字符", "Forbiden cc no. found");

// Index in the slot's glyphs of (index, font), or -1.
std::int32_t FindHanziGlyph(const TFontTables& fonts, TSlotIndex at, int font) {
  if (at.slot >= int(fonts.ZitiSlots.size())) return -1;
  return FindCjkGlyph(fonts.ZitiSlots[at.slot], std::uint16_t(at.index), std::uint8_t(font));
}

}  // namespace

// The ziti test protects SlotOf: under ziti 0 a level-2 code would come out as slot 1 and its
// index would be taken for a symbol.
bool IsValidHanziCode(const TDviFile& file, const TPageState& page, int code) {
  const auto& bounds = file.HanziBounds;
  if (code < 0 || code >= bounds[2]) return false;
  return page.CurrentZiti != 0 || code < bounds[1];
}

TSlotIndex SlotOf(const TDviFile& file, const TPageState& page, int code) {
  const auto& bounds = file.HanziBounds;
  const int ziti = page.CurrentZiti;
  // Symbols ignore the ziti. Under ziti 3 a level-1 code goes to slot 6 and a level-2 code to slot
  // 7, each index counted from the start of its range.
  if (code < bounds[0]) return {1, code};
  if (code < bounds[1]) return {2 * ziti, code - bounds[0]};
  return {2 * ziti + 1, code - bounds[1]};
}

int SlotRangeSize(const TDviFile& file, int slot) {
  const auto& bounds = file.HanziBounds;
  // Tested before the parity, because slot 1 is odd too but holds the symbols.
  if (slot == 1) return bounds[0];
  return slot % 2 == 1 ? bounds[2] - bounds[1] : bounds[1] - bounds[0];
}

// The division truncates: 24 rows give 99 / 5 = 19.
int HanziBaseRows(const TDviFile& file, int t) { return file.IsMer2Dvi ? t - 1 : (4 * t + 3) / 5; }

TCellSize SlotCellSize(const TFontTables& fonts, int slot, int font) {
  const std::size_t count = fonts.CcFonts.size();
  // Entries run by slot, then by font: with 5 fonts, slot 3 and font 2 make entry 17.
  if (fonts.SlotCellSizes.size() == ZitiSlotCount * count) return fonts.SlotCellSizes[slot * count + font];
  const TCcFontDef& cell = fonts.CcFonts[font];
  return {cell.width, cell.height};
}

void SetZiti(TDviDocument& document, int ch) {
  int c = ch & 0xFF;
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  // "@" becomes 0 and "C" becomes 3; "?" and ">" lie just below "@" and give -1 and -2, so they
  // never clash with a ziti number.
  const int value = c - '@';
  if (value == '?' - '@') {
    if (document.Page.ZitiStack.size() >= ZitiStackDepth)
      DocumentError(document, TMessage("字体堆栈上溢", "Ziti stack overflow!"));
    document.Page.ZitiStack.push_back(document.Page.CurrentZiti);
  } else if (value == '>' - '@') {
    // back() and pop_back() need a non-empty stack, so this relies on DocumentError not returning.
    if (document.Page.ZitiStack.empty()) DocumentError(document, TMessage("字体堆栈下溢", "Ziti stack underflow!"));
    document.Page.CurrentZiti = document.Page.ZitiStack.back();
    document.Page.ZitiStack.pop_back();
  } else if (value >= 0 && value < ZitiCount) {
    document.Page.CurrentZiti = std::uint8_t(value);
  } else {
    DocumentError(document, TMessage("非法字体", "Invalid ziti"));
  }
}

bool CompleteHanziCode(TDviDocument& document, std::uint8_t byte, int& code) {
  if (document.Page.PendingHanziByte < 0) {
    document.Page.PendingHanziByte = byte;
    return false;
  }
  code = HanziCode(document.Page.PendingHanziByte, byte);
  // Cleared before the check, so that after an ignored pair the next byte starts a new one.
  document.Page.PendingHanziByte = -1;
  if (IsValidHanziCode(document.File, document.Page, code)) return true;
  if (document.messenger.Warn(TMessage("非法字符", "invalid Chinese character code ignored"), true) == 0)
    DocumentError(document, TMessage());
  return false;
}

void DropPendingHanzi(TDviDocument& document) {
  if (document.Page.PendingHanziByte < 0) return;
  document.Page.PendingHanziByte = -1;
  document.messenger.ShowProgress(TMessage("忽略多余的半个汉字", "Incomplete Chinese character(s) ignored"));
}

std::int32_t PlaceHanzi(TDviDocument& document, int code, std::int32_t h, std::int32_t v) {
  // CurrentCcFont is valid here: a Chinese byte needs a Chinese font
  // selected on this page, which set it.
  const int font = document.Page.CurrentCcFont;
  const TCcFontDef& nominal = document.Fonts.CcFonts[font];
  const TSlotIndex at = SlotOf(document.File, document.Page, code);
  const std::int32_t glyph = FindHanziGlyph(document.Fonts, at, font);
  if (glyph < 0) DocumentError(document, MissingHanziGlyph);

  const TCellSize cell = SlotCellSize(document.Fonts, at.slot, font);
  // The slot's box is centred on the nominal cell.
  const int x = ScaleToPixels(h, TScaleMode::Round, document.File.FixedX) - (cell.width - nominal.width + 1) / 2;
  // With a nominal height of 24 and a slot height of 30, (30 - 24 + 1) / 2 = 3 puts the top 3 rows
  // above that of the nominal cell.
  const int y = ScaleToPixels(v, TScaleMode::Round, document.File.FixedY) -
                HanziBaseRows(document.File, nominal.height) - (cell.height - nominal.height + 1) / 2;
  TDisplayItem item;
  item.width = cell.width;
  item.height = cell.height;
  item.x = std::int16_t(x);
  item.y = std::int16_t(y);
  item.base = std::int16_t(HanziBaseRows(document.File, cell.height));
  item.ref = HanziRef(at.slot, std::uint32_t(glyph));
  item.type = TItemType::Hanzi;
  AppendItem(document, item);
  return nominal.designSize;
}

}  // namespace zerevuviv
