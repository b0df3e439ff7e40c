#include "fonts/FontLoading.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <tuple>

#include "dvi/DocumentError.h"
#include "fonts/OutlineGlyphs.h"
#include "fonts/PkFont.h"
#include "fonts/SlotFonts.h"
#include "fonts/TrueTypeGlyphs.h"
#include "options/NumberParsing.h"

namespace zerevuviv {

namespace {

const TMessage NoDpiPlace("非法PK字库路径(路径中没有包含\"$d!\")!",
                          "Invalid PK font path (substring \"$d!\" not found)!");

constexpr std::size_t OutlineWorkAreaChinese = 65520;  // bytes, with Chinese fonts
constexpr std::size_t OutlineWorkAreaLatin = 16384;    // bytes, without
constexpr std::size_t OutlineIndexEntries = 3761;      // offsets of 32 bits: 15044 bytes

// A double truncated to 16 bits without undefined behaviour: out-of-range
// values (a design size of 0 in a damaged file) are clamped, NaN is 0.
std::int16_t TruncateToShort(double value) {
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  if (truncated <= std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
  if (truncated >= std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  return std::int16_t(truncated);
}

// Points per DVI unit at the document's magnification, for progress texts.
double PointsPerUnit(const TDviDocument& document) {
  return double(document.File.Num) / double(document.File.Den) * 0.00001 / 2.54 * 72.27 * double(document.File.Mag) * 0.001;
}

// Progress texts of the loaders are padded so that a shorter one covers a
// longer one in the title.
TMessage PaddedProgress(const TMessage& text) {
  return TMessage(Format("%-60s", text.chinese.c_str()), Format("%-60s", text.english.c_str()));
}

void AllocateWorkingStorage(TDviDocument& document) {
  const bool chinese = !document.Fonts.CcFonts.empty();
  if (chinese)
    document.Loader.OutlineIndex.assign(OutlineIndexEntries, 0);
  else
    std::vector<std::uint32_t>().swap(document.Loader.OutlineIndex);
  document.Loader.OutlineWorkArea = {};
  document.Loader.OutlineWorkArea.resize(chinese ? OutlineWorkAreaChinese : OutlineWorkAreaLatin);
  document.Loader.GlyphBuffer = {};
  document.Loader.GlyphBuffer.resize(document.Loader.GlyphBufferSize);
}

void LoadPkFonts(TDviDocument& document) {
  const double points = PointsPerUnit(document);
  const std::size_t fonts = std::min(document.Fonts.PkFonts.size(), document.Fonts.PkGlyphs.FontCount());
  for (std::size_t f = 0; f < fonts; ++f) {
    if (document.Fonts.PkGlyphs.CountOf(f) == 0) continue;
    const TPkFontDef& font = document.Fonts.PkFonts[f];
    const double size = double(font.scale) * points;
    const TMessage loading =
        FormatPair("装载字库 %s at %0.4lgpt", "Loading font %s at %0.4lgpt", font.name.c_str(), size);
    document.messenger.ShowProgress(PaddedProgress(loading));
    LoadPkFont(document, f);
  }
}

// The Chinese glyphs come from their own loaders: the TrueType faces
// assigned to zitis first, the outline font files for all other slots.
void LoadTrueTypeZitis(TDviDocument& document) { LoadTrueTypeGlyphs(document); }

// The order of the set-aside Chinese list: slot and code ascending, then
// width and height descending.
auto CjkKey(int slot, int code, int width, int height) { return std::make_tuple(slot, code, -width, -height); }
auto CjkKey(const TSetAsideCjkGlyph& entry) { return CjkKey(entry.slot, entry.code, entry.width, entry.height); }

void SetCjkGlyphsAside(TDviDocument& document, const TSlotGlyphSize& slotGlyphSize) {
  std::size_t count = 0;
  for (const TZitiSlot& slot : document.Fonts.ZitiSlots) count += slot.Count();
  if (count == 0 || !slotGlyphSize) return;
  try {
    document.SetAside.SetAsideCjkGlyphs.reserve(count);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (std::size_t s = 0; s < document.Fonts.ZitiSlots.size(); ++s) {
    for (TCjkGlyph& record : document.Fonts.ZitiSlots[s].glyphs) {
      if (record.sizeIndex >= document.Fonts.CcFonts.size()) continue;
      const TCcFontDef& cell = document.Fonts.CcFonts[record.sizeIndex];
      const TGlyphSize size = slotGlyphSize(int(s), cell.width, cell.height);
      TSetAsideCjkGlyph entry;
      entry.slot = std::uint16_t(s);
      entry.code = record.code;
      entry.width = std::int16_t(size.width);
      entry.height = std::int16_t(size.height);
      entry.bitmap = std::move(record.bitmap);
      record.bitmap.clear();
      document.SetAside.SetAsideCjkGlyphs.push_back(std::move(entry));
    }
  }
}

// Copies one font's records; the bitmaps move, the scaled images stay.
TSetAsidePkFont SetPkFontAside(TDviDocument& document, std::size_t f) {
  TSetAsidePkFont entry;
  entry.name = document.Fonts.PkFonts[f].name;
  entry.dpi = FontDpi(document, f);
  if (f >= document.Fonts.PkGlyphs.FontCount()) return entry;
  entry.glyphs.resize(document.Fonts.PkGlyphs.CountOf(f));
  for (std::uint32_t k = 0; k < entry.glyphs.size(); ++k) {
    TPkGlyph& record = document.Fonts.PkGlyphs.glyphs[document.Fonts.PkGlyphs.Begin(f) + k];
    TPkGlyph& copy = entry.glyphs[k];
    copy.code = record.code;
    copy.width = record.width;
    copy.height = record.height;
    copy.hoff = record.hoff;
    copy.voff = record.voff;
    copy.advance = record.advance;
    copy.bitmap = std::move(record.bitmap);
    record.bitmap.clear();
    copy.scaledImage = std::move(record.scaledImage);
  }
  return entry;
}

void SetPkGlyphsAside(TDviDocument& document) {
  try {
    document.SetAside.SetAsidePkFonts.reserve(document.Fonts.PkFonts.size());
  } catch (const std::bad_alloc&) {
    return;
  }
  for (std::size_t f = 0; f < document.Fonts.PkFonts.size(); ++f) {
    try {
      // Nothing has moved yet when the copy's allocations fail.
      document.SetAside.SetAsidePkFonts.push_back(SetPkFontAside(document, f));
    } catch (const std::bad_alloc&) {
      return;
    }
  }
}

}  // namespace

std::int16_t FontDpi(const TDviDocument& document, std::size_t font) {
  const TPkFontDef& def = document.Fonts.PkFonts[font];
  return TruncateToShort(double(def.scale) * (double(document.File.Mag) * 0.001) / double(def.designSize) *
                             document.options.ResX +
                         0.5);
}

TGlyphBitmap CopyGlyph(TDviDocument& document, int width, int height) {
  const std::size_t bytes = GlyphBytes(width, height);
  if (bytes > document.Settings.GlyphMemoryLimit - std::min(document.Loader.GlyphMemory, document.Settings.GlyphMemoryLimit))
    throw std::bad_alloc();
  TGlyphBitmap bitmap(bytes);
  document.Loader.GlyphMemory += bytes;
  const std::size_t available = std::min(bitmap.size(), document.Loader.GlyphBuffer.size());
  std::copy_n(document.Loader.GlyphBuffer.begin(), available, bitmap.begin());
  return bitmap;
}

void ReserveGlyphBuffer(TDviDocument& document, std::size_t bytes) {
  if (bytes > document.Settings.GlyphMemoryLimit - std::min(document.Loader.GlyphMemory, document.Settings.GlyphMemoryLimit))
    throw std::bad_alloc();
  if (bytes > document.Loader.GlyphBufferSize) document.Loader.GlyphBufferSize = bytes;
  if (document.Loader.GlyphBuffer.size() >= document.Loader.GlyphBufferSize) return;
  document.Loader.GlyphBuffer = {};
  document.Loader.GlyphBuffer.resize(document.Loader.GlyphBufferSize);
}

std::string ExpandedPkTemplateOf(const std::string& pkPathTemplate) {
  std::string expanded = pkPathTemplate;
  if (!expanded.empty() && (expanded.back() == '/' || expanded.back() == '\\')) expanded.pop_back();
  return expanded;
}

std::size_t FindDpiPlace(const std::string& expandedTemplate) {
  for (std::size_t i = 0; i + 1 < expandedTemplate.size(); ++i) {
    if (expandedTemplate[i] == '$' && (expandedTemplate[i + 1] == 'd' || expandedTemplate[i + 1] == 'D')) return i;
  }
  return std::string::npos;
}

std::string ExpandPkTemplate(const std::string& expandedTemplate, int dpi) {
  const std::size_t place = FindDpiPlace(expandedTemplate);
  if (place == std::string::npos) return expandedTemplate;
  std::string expanded = expandedTemplate;
  expanded.replace(place, 2, std::to_string(dpi));
  return expanded;
}

int LoadFonts(TDviDocument& document) {
  return RunDocumentOperation(document, [&] {
    document.Loader.GeneratorRun = false;
    TViewerOptions& options = document.options;
    AppendDirSeparator(options.PkPathTemplate);
    AppendDirSeparator(options.FontDir);
    document.Loader.ExpandedPkTemplate = ExpandedPkTemplateOf(options.PkPathTemplate);
    if (FindDpiPlace(document.Loader.ExpandedPkTemplate) == std::string::npos) DocumentError(document, NoDpiPlace);
    AllocateWorkingStorage(document);
    const bool chinese = !document.Fonts.CcFonts.empty();
    if (chinese) ReadSlotFonts(document);
    document.Fonts.PkPaths.assign(document.Fonts.PkFonts.size(), std::string());
    document.messenger.ShowProgress(std::string());
    LoadPkFonts(document);
    if (chinese) {
      LoadTrueTypeZitis(document);
      LoadOutlineGlyphs(document);
    }
    document.Loader.GlyphBuffer = {};
  });
}

void SetGlyphsAside(TDviDocument& document, const TSlotGlyphSize& slotGlyphSize) {
  ReleaseSetAsideGlyphs(document);
  SetCjkGlyphsAside(document, slotGlyphSize);
  SetPkGlyphsAside(document);
}

void ReleaseSetAsideGlyphs(TDviDocument& document) {
  std::vector<TSetAsidePkFont>().swap(document.SetAside.SetAsidePkFonts);
  std::vector<TSetAsideCjkGlyph>().swap(document.SetAside.SetAsideCjkGlyphs);
}

void TakeBackPkGlyphs(TDviDocument& document, std::size_t font) {
  if (font >= document.Fonts.PkGlyphs.FontCount()) return;
  const std::string& name = document.Fonts.PkFonts[font].name;
  const std::int16_t dpi = FontDpi(document, font);
  auto same = std::find_if(document.SetAside.SetAsidePkFonts.begin(), document.SetAside.SetAsidePkFonts.end(),
                           [&](const TSetAsidePkFont& entry) { return entry.name == name && entry.dpi == dpi; });
  if (same == document.SetAside.SetAsidePkFonts.end()) return;
  for (std::uint32_t k = document.Fonts.PkGlyphs.Begin(font); k < document.Fonts.PkGlyphs.End(font); ++k) {
    TPkGlyph& record = document.Fonts.PkGlyphs.glyphs[k];
    auto kept = std::find_if(same->glyphs.begin(), same->glyphs.end(),
                             [&](const TPkGlyph& entry) { return entry.code == record.code; });
    if (kept == same->glyphs.end() || kept->bitmap.empty()) continue;
    record.width = kept->width;
    record.height = kept->height;
    record.hoff = kept->hoff;
    record.voff = kept->voff;
    record.advance = kept->advance;
    record.bitmap = std::move(kept->bitmap);
    // A reload keeps the zoom, so the glyph's image at that zoom serves on
    // (the renderer makes it anew if its size or depth no longer fits).
    record.scaledImage = std::move(kept->scaledImage);
    kept->bitmap.clear();
  }
}

TGlyphBitmap TakeSetAsideCjkGlyph(TDviDocument& document, int slot, int code, int width, int height) {
  std::vector<TSetAsideCjkGlyph>& list = document.SetAside.SetAsideCjkGlyphs;
  const auto key = CjkKey(slot, code, width, height);
  if (list.empty() || key < CjkKey(list.front()) || CjkKey(list.back()) < key) return TGlyphBitmap();
  auto take = [](TSetAsideCjkGlyph& entry) {
    TGlyphBitmap bitmap = std::move(entry.bitmap);
    entry.bitmap.clear();
    return bitmap;
  };
  if (key == CjkKey(list.front())) return take(list.front());
  if (key == CjkKey(list.back())) return take(list.back());
  // list[lo] < key < list[hi] holds throughout.
  std::size_t lo = 0, hi = list.size() - 1;
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    const auto midKey = CjkKey(list[mid]);
    if (key == midKey) return take(list[mid]);
    if (key < midKey)
      hi = mid;
    else
      lo = mid;
  }
  return TGlyphBitmap();
}

}  // namespace zerevuviv
