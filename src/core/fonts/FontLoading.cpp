/*
 * Loads the glyphs of the open document's fonts and carries finished bitmaps over a reload.
 * LoadFonts checks the PK path template, prepares the shared scratch storage, then runs the Type
 * 1, PK, TrueType and outline loaders in that order, the last two only when the document has
 * Chinese fonts. SetGlyphsAside moves bitmaps out of the font tables into a side store;
 * TakeBackPkGlyphs and TakeSetAsideCjkGlyph later move matching ones out again. CopyGlyph and
 * ReserveGlyphBuffer hold to one memory limit through the running total in the scratch.
 */
#include "fonts/FontLoading.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <tuple>

#include "base/DocumentError.h"
#include "fonts/OutlineGlyphs.h"
#include "fonts/PkFont.h"
#include "fonts/SlotFonts.h"
#include "fonts/TrueTypeGlyphs.h"
#include "fonts/TypeOneFonts.h"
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
  // Truncation is toward zero: 600.5 gives 600 and -0.7 gives 0.
  const double truncated = std::trunc(value);
  if (truncated <= std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
  if (truncated >= std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  return std::int16_t(truncated);
}

// Points per DVI unit at the document's magnification, for progress texts.
double PointsPerUnit(const TDocumentFonts& document) {
  // Num / Den counts units of 1e-7 m, which the constants turn into centimetres, inches and then
  // points. With TeX's usual 25400000 / 473628672 and Mag 1000 the result is 1/65536 point.
  return double(document.File.Num) / double(document.File.Den) * 0.00001 / 2.54 * 72.27 * double(document.File.Mag) * 0.001;
}

// Progress texts of the loaders are padded so that a shorter one covers a
// longer one in the title.
TMessage PaddedProgress(const TMessage& text) {
  return TMessage(Format("%-60s", text.chinese.c_str()), Format("%-60s", text.english.c_str()));
}

// Sizes the buffers for one load. GlyphBufferSize survives from earlier loads, so a size once
// reached by ReserveGlyphBuffer is available from the start. Without Chinese fonts the swap gives
// back the index memory, which clear() would keep.
void AllocateWorkingStorage(const TDocumentFonts& document) {
  const bool chinese = !document.Fonts.CcFonts.empty();
  if (chinese)
    document.Loader.OutlineIndex.assign(OutlineIndexEntries, 0);
  else
    std::vector<std::uint32_t>().swap(document.Loader.OutlineIndex);
  // Emptying a buffer before resize makes it zero throughout instead of keeping its old bytes.
  document.Loader.OutlineWorkArea = {};
  document.Loader.OutlineWorkArea.resize(chinese ? OutlineWorkAreaChinese : OutlineWorkAreaLatin);
  document.Loader.GlyphBuffer = {};
  document.Loader.GlyphBuffer.resize(document.Loader.GlyphBufferSize);
}

void LoadPkFonts(const TDocumentFonts& document) {
  const double points = PointsPerUnit(document);
  // The definitions and the glyph table are separate arrays indexed by the same font number; the
  // smaller count keeps f inside both.
  const std::size_t fonts = std::min(document.Fonts.PkFonts.size(), document.Fonts.PkGlyphs.FontCount());
  for (std::size_t f = 0; f < fonts; ++f) {
    // A font with no glyph records has nothing to load, so its file is not asked for.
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
void LoadTrueTypeZitis(const TDocumentFonts& document) { LoadTrueTypeGlyphs(document); }

// The order of the set-aside Chinese list: slot and code ascending, then
// width and height descending.
auto CjkKey(int slot, int code, int width, int height) { return std::make_tuple(slot, code, -width, -height); }
// Stored entries and requests build their keys through the same function, so they compare alike.
// The negated sizes put larger glyphs first: for one slot and code, width 40 comes before width 30
// because -40 < -30.
auto CjkKey(const TSetAsideCjkGlyph& entry) { return CjkKey(entry.slot, entry.code, entry.width, entry.height); }

void SetCjkGlyphsAside(const TDocumentFonts& document, const TSlotGlyphSize& slotGlyphSize) {
  std::size_t count = 0;
  for (const TZitiSlot& slot : document.Fonts.ZitiSlots) count += slot.Count();
  if (count == 0 || !slotGlyphSize) return;
  try {
    // Room for every record is taken before any bitmap moves, so push_back below never has to
    // reallocate. When it cannot be had, the function leaves all glyphs where they are.
    document.SetAside.SetAsideCjkGlyphs.reserve(count);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (std::size_t s = 0; s < document.Fonts.ZitiSlots.size(); ++s) {
    for (TCjkGlyph& record : document.Fonts.ZitiSlots[s].glyphs) {
      // Without a valid CcFonts entry there is no cell size to build the key from, so the record
      // keeps its bitmap.
      if (record.sizeIndex >= document.Fonts.CcFonts.size()) continue;
      const TCcFontDef& cell = document.Fonts.CcFonts[record.sizeIndex];
      // The key holds the glyph size that the callback gives for the cell in this slot, not the
      // cell size itself; a later request must pass width and height in the same terms.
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
TSetAsidePkFont SetPkFontAside(const TDocumentFonts& document, std::size_t f) {
  TSetAsidePkFont entry;
  entry.name = document.Fonts.PkFonts[f].name;
  // Name and dpi together identify the font at take-back. The dpi comes from the magnification and
  // resolution in force now, so glyphs must be set aside before those change.
  entry.dpi = FontDpi(document.Fonts.PkFonts[f], document.File.Mag, document.options.ResX);
  if (f >= document.Fonts.PkGlyphs.FontCount()) return entry;
  entry.glyphs.resize(document.Fonts.PkGlyphs.CountOf(f));
  for (std::uint32_t k = 0; k < entry.glyphs.size(); ++k) {
    // The glyphs of all fonts lie in one array; Begin(f) is where this font's run starts.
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

void SetPkGlyphsAside(const TDocumentFonts& document) {
  try {
    // With this room reserved, push_back cannot fail for want of memory after a font's bitmaps
    // have moved into its entry.
    document.SetAside.SetAsidePkFonts.reserve(document.Fonts.PkFonts.size());
  } catch (const std::bad_alloc&) {
    return;
  }
  for (std::size_t f = 0; f < document.Fonts.PkFonts.size(); ++f) {
    try {
      // Nothing has moved yet when the copy's allocations fail.
      document.SetAside.SetAsidePkFonts.push_back(SetPkFontAside(document, f));
    } catch (const std::bad_alloc&) {
      // Fonts already set aside stay so; this one and those after it keep their glyphs in the
      // tables.
      return;
    }
  }
}

}  // namespace

std::int16_t FontDpi(const TPkFontDef& font, std::uint32_t mag, double resX) {
  // Adding 0.5 before truncating rounds a positive dpi to the nearest integer. A font at its
  // design size with mag 1200 and resX 600 gives 720.5, hence 720.
  return TruncateToShort(double(font.scale) * (double(mag) * 0.001) / double(font.designSize) * resX + 0.5);
}

TGlyphBitmap CopyGlyph(TFontLoaderScratch& loader, const TFontSettings& settings, int width, int height) {
  const std::size_t bytes = GlyphBytes(width, height);
  // The subtraction yields the room left under the limit. Capping GlyphMemory at the limit first
  // keeps the unsigned result from wrapping, so an exhausted budget leaves 0 and refuses any glyph
  // of one byte or more.
  if (bytes > settings.GlyphMemoryLimit - std::min(loader.GlyphMemory, settings.GlyphMemoryLimit))
    throw std::bad_alloc();
  TGlyphBitmap bitmap(bytes);
  // Counted only once the bitmap exists, so a failed allocation does not use up the budget.
  loader.GlyphMemory += bytes;
  // The scratch may be shorter than the glyph needs; only bytes present in both are copied.
  const std::size_t available = std::min(bitmap.size(), loader.GlyphBuffer.size());
  std::copy_n(loader.GlyphBuffer.begin(), available, bitmap.begin());
  return bitmap;
}

// Makes the scratch hold at least the requested bytes, throwing bad_alloc when they exceed the
// remaining budget. The scratch itself is not added to GlyphMemory. The size only grows: from
// 8192, a request for 10000 raises it to 10000 and a later one for 9000 changes nothing. Growing
// discards the contents, so reserve before writing a glyph.
void ReserveGlyphBuffer(TFontLoaderScratch& loader, const TFontSettings& settings, std::size_t bytes) {
  if (bytes > settings.GlyphMemoryLimit - std::min(loader.GlyphMemory, settings.GlyphMemoryLimit))
    throw std::bad_alloc();
  if (bytes > loader.GlyphBufferSize) loader.GlyphBufferSize = bytes;
  if (loader.GlyphBuffer.size() >= loader.GlyphBufferSize) return;
  loader.GlyphBuffer = {};
  loader.GlyphBuffer.resize(loader.GlyphBufferSize);
}

std::string ExpandedPkTemplateOf(const std::string& pkPathTemplate) {
  std::string expanded = pkPathTemplate;
  // Only one trailing separator goes: "pk/" becomes "pk", while "pk//" becomes "pk/".
  if (!expanded.empty() && (expanded.back() == '/' || expanded.back() == '\\')) expanded.pop_back();
  return expanded;
}

std::size_t FindDpiPlace(const std::string& expandedTemplate) {
  // Testing i + 1 rather than size() - 1 keeps an empty template from wrapping to a huge bound.
  for (std::size_t i = 0; i + 1 < expandedTemplate.size(); ++i) {
    if (expandedTemplate[i] == '$' && (expandedTemplate[i + 1] == 'd' || expandedTemplate[i + 1] == 'D')) return i;
  }
  return std::string::npos;
}

std::string ExpandPkTemplate(const std::string& expandedTemplate, int dpi) {
  const std::size_t place = FindDpiPlace(expandedTemplate);
  if (place == std::string::npos) return expandedTemplate;
  std::string expanded = expandedTemplate;
  // Replaces the two characters of the first place only: "pk/$d/x" at 600 becomes "pk/600/x".
  expanded.replace(place, 2, std::to_string(dpi));
  return expanded;
}

int LoadFonts(const TDocumentFonts& document) {
  return RunDocumentOperation(document.failure, [&] {
    document.Loader.GeneratorRun = false;
    document.Loader.ExpandedPkTemplate = ExpandedPkTemplateOf(document.options.PkPathTemplate);
    if (FindDpiPlace(document.Loader.ExpandedPkTemplate) == std::string::npos)
      DocumentError(document.failure, NoDpiPlace);
    AllocateWorkingStorage(document);
    const bool chinese = !document.Fonts.CcFonts.empty();
    if (chinese) ReadSlotFonts(document);
    // Both lists are indexed like PkFonts and start blank, so no path or source from an earlier
    // load remains when the loaders run.
    document.Fonts.PkPaths.assign(document.Fonts.PkFonts.size(), std::string());
    document.Fonts.PkSources.assign(document.Fonts.PkFonts.size(), TPkFontSource::None);
    document.messenger.ShowProgress(std::string());
    LoadTypeOneFonts(document);
    LoadPkFonts(document);
    if (chinese) {
      LoadTrueTypeZitis(document);
      LoadOutlineGlyphs(document);
    }
    document.Loader.GlyphBuffer = {};
  });
}

void SetGlyphsAside(const TDocumentFonts& document, const TSlotGlyphSize& slotGlyphSize) {
  // Whatever an earlier call left untaken is dropped first, so the store holds glyphs of one load
  // only.
  ReleaseSetAsideGlyphs(document.SetAside);
  SetCjkGlyphsAside(document, slotGlyphSize);
  SetPkGlyphsAside(document);
}

void ReleaseSetAsideGlyphs(TSetAsideGlyphs& setAside) {
  // Swapping with a temporary frees the memory as well as the entries.
  std::vector<TSetAsidePkFont>().swap(setAside.SetAsidePkFonts);
  std::vector<TSetAsideCjkGlyph>().swap(setAside.SetAsideCjkGlyphs);
}

// Fills the font's records from the entry with the same name and dpi, matching glyphs by code. A
// changed dpi finds no entry, and records without a kept bitmap are left untouched.
void TakeBackPkGlyphs(const TDocumentFonts& document, std::size_t font) {
  if (font >= document.Fonts.PkGlyphs.FontCount()) return;
  const std::string& name = document.Fonts.PkFonts[font].name;
  const std::int16_t dpi = FontDpi(document.Fonts.PkFonts[font], document.File.Mag, document.options.ResX);
  auto same = std::find_if(document.SetAside.SetAsidePkFonts.begin(), document.SetAside.SetAsidePkFonts.end(),
                           [&](const TSetAsidePkFont& entry) { return entry.name == name && entry.dpi == dpi; });
  if (same == document.SetAside.SetAsidePkFonts.end()) return;
  for (std::uint32_t k = document.Fonts.PkGlyphs.Begin(font); k < document.Fonts.PkGlyphs.End(font); ++k) {
    TPkGlyph& record = document.Fonts.PkGlyphs.glyphs[k];
    auto kept = std::find_if(same->glyphs.begin(), same->glyphs.end(),
                             [&](const TPkGlyph& entry) { return entry.code == record.code; });
    // An empty bitmap means the glyph had none or has already been taken.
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

// Finds a glyph by binary search, which relies on the list being in CjkKey order. An empty bitmap
// is returned when the key is absent or its bitmap was taken before.
TGlyphBitmap TakeSetAsideCjkGlyph(TSetAsideGlyphs& setAside, int slot, int code, int width, int height) {
  std::vector<TSetAsideCjkGlyph>& list = setAside.SetAsideCjkGlyphs;
  const auto key = CjkKey(slot, code, width, height);
  if (list.empty() || key < CjkKey(list.front()) || CjkKey(list.back()) < key) return TGlyphBitmap();
  // Only the bitmap leaves; the entry keeps its key and place, so the order holds for later
  // searches.
  auto take = [](TSetAsideCjkGlyph& entry) {
    TGlyphBitmap bitmap = std::move(entry.bitmap);
    entry.bitmap.clear();
    return bitmap;
  };
  // Settling both ends here makes the bounds of the search strict, and a list of one entry returns
  // at this point.
  if (key == CjkKey(list.front())) return take(list.front());
  if (key == CjkKey(list.back())) return take(list.back());
  // list[lo] < key < list[hi] holds throughout.
  std::size_t lo = 0, hi = list.size() - 1;
  // Each step halves the gap: five entries start with lo 0, hi 4 and try index 2. Once lo and hi
  // are neighbours, no entry can lie between them and the key is absent.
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
