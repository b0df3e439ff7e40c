#include "fonts/OutlineGlyphs.h"

#include <algorithm>

#include "dvi/DocumentError.h"
#include "fonts/FontLoading.h"
#include "fonts/OutlineScan.h"
#include "fonts/SlotFonts.h"
#include "fonts/TrueTypeGlyphs.h"

namespace zerevuviv {

namespace {

constexpr std::size_t ProgressEvery = 16;  // glyphs of a slot between progress texts

// Closes the outline font however the slot's loading ends.
class TOutlineFontGuard {
 public:
  explicit TOutlineFontGuard(TOutlineFont& font) : font_(font) {}
  ~TOutlineFontGuard() { font_.Close(); }
  TOutlineFontGuard(const TOutlineFontGuard&) = delete;
  TOutlineFontGuard& operator=(const TOutlineFontGuard&) = delete;

 private:
  TOutlineFont& font_;
};

TMessage Padded(const TMessage& text) {
  return TMessage(Format("%-60s", text.chinese.c_str()), Format("%-60s", text.english.c_str()));
}

void ShowGlyphProgress(TDviDocument& document, int slot, std::size_t k, int quWei) {
  const int index = int(k);
  const TMessage text =
      slot == 0 ? FormatPair("装载用户字库 - %-5d(code=%04d)", "Loading user font - %-5d(code=%04d)", index, quWei)
                : FormatPair("装载字库 %s - %-5d(code=%04d)", "Loading font %s - %-5d(code=%04d)",
                             document.SlotFonts[std::size_t(slot)].fileName.c_str(), index, quWei);
  document.messenger.ShowProgress(Padded(text));
}

// Draws record k of the slot; the font file is opened with the first glyph
// that needs drawing.
void DrawGlyph(TDviDocument& document, int slot, std::size_t k, const TGlyphSize& size) {
  TCjkGlyph& record = document.ZitiSlots[std::size_t(slot)].glyphs[k];
  if (!document.OutlineFont.IsOpen()) OpenSlotFont(document, slot);
  const int quWei = QuWeiNumber(GbSequenceNumber(slot, record.code));
  if (k % ProgressEvery == 0) ShowGlyphProgress(document, slot, k, quWei);
  ReserveGlyphBuffer(document, GlyphBytes(size.width, size.height));
  const int e = RenderOutlineGlyph(document, record.code, size.width, size.height);
  if (e != 0) {
    const TMessage failed = FormatPair("字库数据有错, 错误码=%d, 字符码=%d",
                                       "failed to unpack the character. Error code=%d, char code=%d", e, quWei);
    if (document.messenger.Warn(failed, true) == 0) DocumentError(document, TMessage());
  }
  record.bitmap = CopyGlyph(document, size.width, size.height);
}

void LoadSlot(TDviDocument& document, int slot) {
  document.messenger.ShowProgress(std::string());
  TOutlineFontGuard guard(document.OutlineFont);
  std::vector<TCjkGlyph>& glyphs = document.ZitiSlots[std::size_t(slot)].glyphs;
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    TCjkGlyph& record = glyphs[k];
    if (record.sizeIndex >= document.CcFonts.size()) continue;
    const TCcFontDef& cell = document.CcFonts[record.sizeIndex];
    const TGlyphSize size = SlotGlyphSize(document, slot, cell.width, cell.height);
    if (record.bitmap.empty()) record.bitmap = TakeSetAsideCjkGlyph(document, slot, record.code, size.width, size.height);
    if (record.bitmap.empty()) DrawGlyph(document, slot, k, size);
  }
}

}  // namespace

void LoadOutlineGlyphs(TDviDocument& document) {
  if (document.CcFonts.empty()) return;
  const int slots = std::min<int>(ZitiSlotCount, int(document.ZitiSlots.size()));
  for (int s = 0; s < slots; ++s) {
    // The zitis with a TrueType face have been drawn from it, except the
    // user font: a face for ziti 0 serves only its symbols (slot 1), so
    // slot 0 still comes from its outline font.
    if (s != 0 && TrueTypeFace(document.TrueTypeFonts, s / 2)) continue;
    if (!document.ZitiSlots[std::size_t(s)].glyphs.empty()) LoadSlot(document, s);
  }
}

int RenderOutlineGlyph(TDviDocument& document, int code, int width, int height) {
  return RenderOutlineGlyph(document.OutlineFont, code, width, height, document.GlyphBuffer,
                            document.OutlineWorkArea);
}

}  // namespace zerevuviv
