/*
 * Reports an opened document as a single JSON object: the header values, then the pages, the
 * ordinary fonts, the Chinese fonts and the TrueType assignments, each list printed by its own
 * helper. The helpers write straight to the output or return a fragment for the caller to splice
 * in, and all read the same unchanged document. Indices tie the lists together: a virtual font
 * names its base fonts by position in the ordinary font list, and a glyph's size index is a
 * position in the Chinese font list. Glyph counts and slots are filled in only once the fonts have
 * been loaded.
 */
#include "DocumentInfo.h"

#include <algorithm>
#include <string>

#include "JsonWriter.h"
#include "dvi/DocumentOpening.h"
#include "dvi/ChineseText.h"
#include "fonts/FontLoading.h"
#include "fonts/SlotFonts.h"
#include "fonts/TrueTypeAssignments.h"

namespace zerevuviv {

namespace {

void PrintPages(const TDviDocument& document, std::FILE* out) {
  std::fprintf(out, "  \"pages\": [");
  for (std::size_t i = 0; i < document.File.PageCount; ++i) {
    const TPageEntry& page = document.File.Pages[i];
    // The comma goes before every entry but the first, so the last one is not followed by a comma,
    // which JSON forbids. The selection test is given both the page's own count0 and its position
    // counted from 1, while the printed index counts from 0.
    std::fprintf(out, "%s\n    {\"index\": %zu, \"count0\": %d, \"offset\": %u, \"selected\": %s}", i ? "," : "", i,
                 page.count0, page.offset,
                 IsPageSelected(document, page.count0, std::int32_t(i + 1)) ? "true" : "false");
  }
  // With no pages this closes the list as "[]" on one line; otherwise the bracket gets a line of
  // its own.
  std::fprintf(out, "%s],\n", document.File.PageCount ? "\n  " : "");
}

// A virtual font's VF file and the indices of its base fonts in pk_fonts;
// a base font's virtual font. null where they do not apply.
std::string VirtualFontFields(const TDviDocument& document, std::size_t i) {
  // The result starts with a comma because it is appended to an object that already has fields. A
  // virtual font with base fonts 5 and 6 gives "base_fonts": [5, 6] and, unless it is itself a
  // base font, "base_of": null. Negative values of virtualFont and definedBy mean that there is no
  // such link.
  const TPkFontDef& font = document.Fonts.PkFonts[i];
  std::string fields = ", \"virtual\": ";
  if (font.virtualFont < 0) {
    fields += "null";
  } else {
    const TDocumentVirtualFont& vf = document.Fonts.VirtualFonts[std::size_t(font.virtualFont)];
    fields += "{\"vf\": " + JsonString(vf.path) + ", \"base_fonts\": [";
    for (std::size_t k = 0; k < vf.localFonts.size(); ++k) fields += (k ? ", " : "") + std::to_string(vf.localFonts[k]);
    fields += "]}";
  }
  fields += ", \"base_of\": " + (font.definedBy < 0 ? std::string("null") : std::to_string(font.definedBy));
  return fields;
}

// What the glyphs of a font were drawn from: "pk" (a PK file), "type1"
// (its Type 1 file, by FreeType), "vf" (a virtual font, whose characters
// come from its base fonts), null when none were loaded.
const char* SourceName(const TPkFontDef& font, TPkFontSource source) {
  // Tested first: a virtual font is reported as "vf" whatever source was recorded for it.
  if (font.virtualFont >= 0) return "\"vf\"";
  if (source == TPkFontSource::PkFile) return "\"pk\"";
  if (source == TPkFontSource::TypeOne) return "\"type1\"";
  return "null";
}

// Every ordinary font: the DVI file's own, then the base fonts of its
// virtual fonts (which have no DVI font number), with the file each came from.
void PrintPkFonts(const TDviDocument& document, std::FILE* out) {
  std::fprintf(out, "  \"pk_fonts\": [");
  for (std::size_t i = 0; i < document.Fonts.PkFonts.size(); ++i) {
    const TPkFontDef& font = document.Fonts.PkFonts[i];
    // The glyph table, the paths and the sources run parallel to PkFonts but may be shorter, so
    // each is checked against its own length before it is indexed. A font beyond the end gets 0
    // glyphs, a null path or no source.
    const bool loaded = i < document.Fonts.PkGlyphs.FontCount();
    std::string path = i < document.Fonts.PkPaths.size() && !document.Fonts.PkPaths[i].empty() ? JsonString(document.Fonts.PkPaths[i])
                                                                                     : "null";
    // For a virtual font the VF file replaces whatever path was found above, so this must come
    // after it.
    if (font.virtualFont >= 0) path = JsonString(document.Fonts.VirtualFonts[std::size_t(font.virtualFont)].path);
    const TPkFontSource source = i < document.Fonts.PkSources.size() ? document.Fonts.PkSources[i] : TPkFontSource::None;
    // A base font is reached through its virtual font and has no DVI number of its own, so it
    // prints null.
    const std::string number = font.definedBy < 0 ? std::to_string(font.number) : "null";
    // The strings made inside this call live until the call ends, so the pointers taken from them
    // with c_str() stay valid while it prints.
    std::fprintf(out,
                 "%s\n    {\"number\": %s, \"name\": %s, \"checksum\": %u, \"scale\": %d, \"design_size\": %d, "
                 "\"dpi\": %d, \"glyphs\": %u, \"path\": %s, \"source\": %s%s}",
                 i ? "," : "", number.c_str(), JsonString(font.name).c_str(), font.checksum, font.scale,
                 font.designSize, FontDpi(document.Fonts.PkFonts[i], document.File.Mag, document.options.ResX),
                 loaded ? document.Fonts.PkGlyphs.CountOf(i) : 0u, path.c_str(), SourceName(font, source),
                 VirtualFontFields(document, i).c_str());
  }
  std::fprintf(out, "%s],\n", document.Fonts.PkFonts.empty() ? "" : "\n  ");
}

// Where slot `slot`'s glyphs come from: a TrueType face, the document's user
// font or an outline file in FontDir.
std::string SlotSource(const TDviDocument& document, int slot) {
  // The order decides the answer: a TrueType face wins over the outline file assigned to the same
  // slot. Slots 2 and 3 both look up face 1; slot 0 is kept out because it belongs to the user
  // font, although 0 / 2 is a valid face number.
  if (slot != 0 && document.Settings.TrueTypeFonts && document.Settings.TrueTypeFonts->HasFace(slot / 2))
    return "truetype:" + document.Settings.TrueTypeFonts->Of(slot / 2)->logFont.FaceName();
  if (slot == 0) return UserFontPath(document.File.FileName);
  const std::string& file = document.Settings.SlotFonts[std::size_t(slot)].fileName;
  // An empty file name gives an empty result, not the bare directory; the caller prints that as
  // null.
  return file.empty() ? std::string() : SlotFontDir(document.options) + file;
}

// The slots in which Chinese font `font` has glyphs, with their glyph size
// and source.
void PrintCcFontSlots(const TDviDocument& document, std::size_t font, std::FILE* out) {
  std::fprintf(out, ", \"slots\": [");
  // Unused slots are skipped, so the slot number cannot tell whether a comma is due; this flag
  // does.
  bool first = true;
  for (int slot = 0; slot < int(document.Fonts.ZitiSlots.size()); ++slot) {
    const auto& glyphs = document.Fonts.ZitiSlots[std::size_t(slot)].glyphs;
    // A slot holds glyphs of several sizes together, and it counts as used by this font when at
    // least one of its glyphs has the font's position as size index. All slots are searched again
    // for each font.
    const bool used = std::any_of(glyphs.begin(), glyphs.end(), [font](const TCjkGlyph& g) { return g.sizeIndex == font; });
    if (!used) continue;
    const TCellSize size = SlotCellSize(document.Fonts, slot, int(font));
    const std::string source = SlotSource(document, slot);
    std::fprintf(out, "%s{\"slot\": %d, \"glyph_width\": %d, \"glyph_height\": %d, \"source\": %s}", first ? "" : ", ",
                 slot, size.width, size.height, source.empty() ? "null" : JsonString(source).c_str());
    first = false;
  }
  std::fprintf(out, "]");
}

void PrintCcFonts(const TDviDocument& document, std::FILE* out) {
  std::fprintf(out, "  \"cc_fonts\": [");
  for (std::size_t i = 0; i < document.Fonts.CcFonts.size(); ++i) {
    const TCcFontDef& font = document.Fonts.CcFonts[i];
    std::fprintf(out, "%s\n    {\"number\": %u, \"width\": %d, \"height\": %d, \"design_size\": %d", i ? "," : "",
                 font.number, font.width, font.height, font.designSize);
    // Continues the object opened above: the slot list begins with a comma and leaves the closing
    // brace to this loop.
    PrintCcFontSlots(document, i, out);
    std::fprintf(out, "}");
  }
  std::fprintf(out, "%s],\n", document.Fonts.CcFonts.empty() ? "" : "\n  ");
}

// The zitis drawn from TrueType faces instead of outline fonts.
void PrintTrueTypeZitis(const TDviDocument& document, std::FILE* out) {
  std::fprintf(out, "  \"truetype_zitis\": [");
  bool first = true;
  for (int z = 0; z < ZitiCount; ++z) {
    // Without any TrueType assignments, every ziti is skipped and the list prints as "[]". Of(z)
    // is dereferenced below only for a ziti that passed HasFace.
    if (!document.Settings.TrueTypeFonts || !document.Settings.TrueTypeFonts->HasFace(z)) continue;
    const TTrueTypeAssignment& face = *document.Settings.TrueTypeFonts->Of(z);
    // The ziti is shown as a letter counted from '@': 0 is '@', 1 is 'A', 2 is 'B'.
    std::fprintf(out, "%s\n    {\"ziti\": \"%c\", \"face\": %s, \"mag\": %s}", first ? "" : ",", char('@' + z),
                 JsonString(face.logFont.FaceName()).c_str(), JsonNumber(face.mag).c_str());
    first = false;
  }
  std::fprintf(out, "%s],\n", first ? "" : "\n  ");
}

}  // namespace

void PrintDocumentInfo(const TDviDocument& document, std::FILE* out) {
  std::fprintf(out, "{\n");
  std::fprintf(out, "  \"file\": %s,\n", JsonString(document.File.FileName).c_str());
  std::fprintf(out, "  \"comment\": %s,\n", JsonString(document.File.Comment).c_str());
  std::fprintf(out, "  \"num\": %u,\n  \"den\": %u,\n  \"mag\": %u,\n", document.File.Num, document.File.Den, document.File.Mag);
  std::fprintf(out, "  \"max_height\": %u,\n  \"max_width\": %u,\n", document.File.MaxHeight, document.File.MaxWidth);
  std::fprintf(out, "  \"stack_levels\": %u,\n  \"page_count\": %u,\n", document.File.StackLevels, document.File.PageCount);
  std::fprintf(out, "  \"pixels_per_unit_x\": %s,\n", JsonNumber(document.File.PixelsPerUnitX).c_str());
  std::fprintf(out, "  \"pixels_per_unit_y\": %s,\n", JsonNumber(document.File.PixelsPerUnitY).c_str());
  std::fprintf(out, "  \"fixed_x\": %u,\n  \"fixed_y\": %u,\n", document.File.FixedX, document.File.FixedY);
  // Each of these four ends its list with a comma, so a member must always follow them;
  // dummy_font, printed without a comma, has to stay last.
  PrintPages(document, out);
  PrintPkFonts(document, out);
  PrintCcFonts(document, out);
  PrintTrueTypeZitis(document, out);
  // A negative number means that the document has no dummy font.
  if (document.Fonts.DummyFontNumber >= 0)
    std::fprintf(out, "  \"dummy_font\": %d\n", document.Fonts.DummyFontNumber);
  else
    std::fprintf(out, "  \"dummy_font\": null\n");
  std::fprintf(out, "}\n");
}

}  // namespace zerevuviv
