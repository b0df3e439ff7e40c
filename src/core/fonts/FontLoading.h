// Loading every glyph a document uses, once, after the prescan, and keeping
// glyphs across the reload of a changed document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "fonts/DocumentFonts.h"

namespace zerevuviv {

// Gives every glyph record of the document its bitmap: the PK fonts first,
// then the Chinese glyphs. 0 on success, 1 on failure (reported, document closed).
int LoadFonts(const TDocumentFonts& document);

// The resolution in dots per inch at which PK font `font` is looked for
// at magnification `mag` and `resX` dots per inch.
std::int16_t FontDpi(const TPkFontDef& font, std::uint32_t mag, double resX);

// A new bitmap holding the first GlyphBytes(width, height) bytes of
// GlyphBuffer, counted in GlyphMemory. std::bad_alloc (the memory message)
// instead when it would take GlyphMemory beyond GlyphMemoryLimit.
TGlyphBitmap CopyGlyph(TFontLoaderScratch& loader, const TFontSettings& settings, int width, int height);
// Makes GlyphBufferSize at least `bytes` and GlyphBuffer that long; the
// buffer only grows while the document is open. std::bad_alloc when a glyph
// of `bytes` could not be had within GlyphMemoryLimit.
void ReserveGlyphBuffer(TFontLoaderScratch& loader, const TFontSettings& settings, std::size_t bytes);

// The PK path template: the options' template without one trailing "/" or
// "\\"; its first "$d" or "$D" is where a resolution is written.
std::string ExpandedPkTemplateOf(const std::string& pkPathTemplate);
// Position of the "$d" / "$D" place, std::string::npos when there is none.
std::size_t FindDpiPlace(const std::string& expandedTemplate);
// The template with its place replaced by `dpi` in decimal; any later "$d"
// stays as it is.
std::string ExpandPkTemplate(const std::string& expandedTemplate, int dpi);

// The pixel size at which a ziti slot draws a character of a nominal cell.
struct TGlyphSize {
  int width = 1, height = 1;
};
using TSlotGlyphSize = std::function<TGlyphSize(int slot, int cellWidth, int cellHeight)>;

// Before a changed document is reopened: moves the bitmaps of its glyphs
// into the set-aside lists. Chinese glyphs are set aside only with a
// `slotGlyphSize`, which gives their keys. Never reports: when memory runs
// out less is set aside, and those glyphs are loaded again.
void SetGlyphsAside(const TDocumentFonts& document, const TSlotGlyphSize& slotGlyphSize = TSlotGlyphSize());
// After the reload, whether it succeeded or not: frees what is still set aside.
void ReleaseSetAsideGlyphs(TSetAsideGlyphs& setAside);

// Moves the set-aside glyphs of a font with the same name at the same
// FontDpi into PK font `font`'s records that share their code.
void TakeBackPkGlyphs(const TDocumentFonts& document, std::size_t font);
// The set-aside bitmap for (slot, code, width, height), cleared in the list;
// empty when there is none.
TGlyphBitmap TakeSetAsideCjkGlyph(TSetAsideGlyphs& setAside, int slot, int code, int width, int height);

}  // namespace zerevuviv
