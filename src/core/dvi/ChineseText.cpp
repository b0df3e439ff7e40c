#include "dvi/ChineseText.h"

#include "base/DocumentError.h"
#include "dvi/DviScale.h"
#include "dvi/PageInterpreter.h"

namespace zerevuviv {

namespace {

const TMessage MissingHanziGlyph("非法字符", "Forbiden cc no. found");

// Index in the slot's glyphs of (index, font), or -1.
std::int32_t FindHanziGlyph(const TDviDocument& document, TSlotIndex at, int font) {
  if (at.slot >= int(document.Fonts.ZitiSlots.size())) return -1;
  return FindCjkGlyph(document.Fonts.ZitiSlots[at.slot], std::uint16_t(at.index), std::uint8_t(font));
}

}  // namespace

bool IsValidHanziCode(const TDviDocument& document, int code) {
  const auto& bounds = document.File.HanziBounds;
  if (code < 0 || code >= bounds[2]) return false;
  return document.Page.CurrentZiti != 0 || code < bounds[1];
}

TSlotIndex SlotOf(const TDviDocument& document, int code) {
  const auto& bounds = document.File.HanziBounds;
  const int ziti = document.Page.CurrentZiti;
  if (code < bounds[0]) return {1, code};
  if (code < bounds[1]) return {2 * ziti, code - bounds[0]};
  return {2 * ziti + 1, code - bounds[1]};
}

int SlotRangeSize(const TDviDocument& document, int slot) {
  const auto& bounds = document.File.HanziBounds;
  if (slot == 1) return bounds[0];
  return slot % 2 == 1 ? bounds[2] - bounds[1] : bounds[1] - bounds[0];
}

int HanziBaseRows(const TDviDocument& document, int t) { return document.File.IsMer2Dvi ? t - 1 : (4 * t + 3) / 5; }

TCellSize SlotCellSize(const TDviDocument& document, int slot, int font) {
  const std::size_t fonts = document.Fonts.CcFonts.size();
  if (document.Fonts.SlotCellSizes.size() == ZitiSlotCount * fonts) return document.Fonts.SlotCellSizes[slot * fonts + font];
  const TCcFontDef& cell = document.Fonts.CcFonts[font];
  return {cell.width, cell.height};
}

void SetZiti(TDviDocument& document, int ch) {
  int c = ch & 0xFF;
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  const int value = c - '@';
  if (value == '?' - '@') {
    if (document.Page.ZitiStack.size() >= ZitiStackDepth)
      DocumentError(document, TMessage("字体堆栈上溢", "Ziti stack overflow!"));
    document.Page.ZitiStack.push_back(document.Page.CurrentZiti);
  } else if (value == '>' - '@') {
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
  document.Page.PendingHanziByte = -1;
  if (IsValidHanziCode(document, code)) return true;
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
  const TSlotIndex at = SlotOf(document, code);
  const std::int32_t glyph = FindHanziGlyph(document, at, font);
  if (glyph < 0) DocumentError(document, MissingHanziGlyph);

  const TCellSize cell = SlotCellSize(document, at.slot, font);
  // The slot's box is centred on the nominal cell.
  const int x = ScaleToPixels(h, TScaleMode::Round, document.File.FixedX) - (cell.width - nominal.width + 1) / 2;
  const int y = ScaleToPixels(v, TScaleMode::Round, document.File.FixedY) - HanziBaseRows(document, nominal.height) -
                (cell.height - nominal.height + 1) / 2;
  TDisplayItem item;
  item.width = cell.width;
  item.height = cell.height;
  item.x = std::int16_t(x);
  item.y = std::int16_t(y);
  item.base = std::int16_t(HanziBaseRows(document, cell.height));
  item.ref = HanziRef(at.slot, std::uint32_t(glyph));
  item.type = TItemType::Hanzi;
  AppendItem(document, item);
  return nominal.designSize;
}

}  // namespace zerevuviv
