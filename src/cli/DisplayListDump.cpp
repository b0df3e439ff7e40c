/*
 * Writes the display list of the page currently held in a document as JSON, one object per item
 * and in list order. The fields common to all items are printed first; a second step then looks at
 * the item's type, resolves its reference through the document's font tables, picture names or
 * settings, and adds what that type needs before the object is closed. The document is only read,
 * so the page must already have been interpreted into it.
 */
#include "DisplayListDump.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "JsonWriter.h"
#include "dvi/EmSpecial.h"
#include "fonts/TrueTypeAssignments.h"

namespace zerevuviv {

namespace {

const char* TypeName(TItemType type) {
  switch (type) {
    case TItemType::Bitmap: return "ItemBitmap";
    case TItemType::PkChar: return "ItemPkChar";
    case TItemType::Hanzi: return "ItemHanzi";
    case TItemType::Rule: return "ItemRule";
    case TItemType::Color: return "ItemColor";
    case TItemType::Em: return "ItemEm";
    case TItemType::PageEnd: return "ItemPageEnd";
    case TItemType::Ink: return "ItemInk";
    case TItemType::Paper: return "ItemPaper";
    case TItemType::Layer: return "ItemLayer";
  }
  return "unknown";
}

// The PkFonts index whose glyph list holds glyph record `glyph`.
std::size_t FontOfGlyph(const TPkGlyphTable& table, std::uint32_t glyph) {
  // Each entry of start is the first glyph record of its font, in ascending order, so the font
  // wanted is the one before the first start greater than glyph. With start {0, 3, 3, 10}, glyph 3
  // gives 3 - 1 = 2, stepping past font 1, which has no glyphs. The table must hold at least one
  // font, or the subtraction wraps around.
  const auto first = table.start.begin();
  const auto last = table.start.end() - 1;  // start has FontCount() + 1 entries
  return std::size_t(std::upper_bound(first, last, glyph) - first) - 1;
}

void PrintDetails(const TDviDocument& document, const TDisplayItem& item, std::FILE* out) {
  switch (item.type) {
    case TItemType::PkChar: {
      const std::size_t font = FontOfGlyph(document.Fonts.PkGlyphs, item.ref);
      // hoff: x + hoff is the column of the character's reference point.
      std::fprintf(out, ", \"font\": %u, \"name\": %s, \"code\": %u, \"hoff\": %d", document.Fonts.PkFonts[font].number,
                   JsonString(document.Fonts.PkFonts[font].name).c_str(), document.Fonts.PkGlyphs.glyphs[item.ref].code,
                   document.Fonts.PkGlyphs.glyphs[item.ref].hoff);
      break;
    }
    case TItemType::Hanzi: {
      const int slot = HanziRefSlot(item.ref);
      const TCjkGlyph& glyph = document.Fonts.ZitiSlots[std::size_t(slot)].glyphs[HanziRefIndex(item.ref)];
      // Two slots share one ziti: slots 6 and 7 both ask for face 3. Slot 0 would share face 0
      // with slot 1, but it is ruled out because it holds the user font.
      const bool trueType = document.Settings.TrueTypeFonts && document.Settings.TrueTypeFonts->HasFace(slot / 2) && slot != 0;
      std::fprintf(out, ", \"slot\": %d, \"code\": %u, \"size_index\": %u, \"truetype\": %s", slot, glyph.code,
                   glyph.sizeIndex, trueType ? "true" : "false");
      break;
    }
    case TItemType::Em:
      std::fprintf(out, ", \"kind\": %d, \"value\": %u", int(EmRefKind(item.ref)), EmRefValue(item.ref));
      break;
    case TItemType::Bitmap: {
      const std::vector<char>& names = document.Page.PictureNames;
      // ref is an offset into one buffer of names; strnlen stops at the buffer's end even when no
      // NUL follows. An offset past the end gives an empty name.
      const std::string name = item.ref < names.size()
                                   ? std::string(names.data() + item.ref, strnlen(names.data() + item.ref, names.size() - item.ref))
                                   : std::string();
      std::fprintf(out, ", \"name\": %s", JsonString(name).c_str());
      break;
    }
    case TItemType::Color:
    case TItemType::Layer:
      std::fprintf(out, ", \"ref\": %u", item.ref);
      break;
    case TItemType::Ink:
    case TItemType::Paper:
      // Padded to six digits, so 255 becomes #0000ff.
      std::fprintf(out, ", \"rgb\": \"#%06x\"", item.ref);
      break;
    default:
      break;
  }
}

}  // namespace

void PrintDisplayList(const TDviDocument& document, std::FILE* out) {
  for (const TDisplayItem& item : document.Page.DisplayList) {
    // The object stays open here, which is why the fields added by PrintDetails start with a
    // comma.
    std::fprintf(out, "{\"type\": \"%s\", \"x\": %d, \"y\": %d, \"width\": %d, \"height\": %d, \"base\": %d",
                 TypeName(item.type), item.x, item.y, item.width, item.height, item.base);
    PrintDetails(document, item, out);
    std::fprintf(out, "}\n");
  }
}

}  // namespace zerevuviv
