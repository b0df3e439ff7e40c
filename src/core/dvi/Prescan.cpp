#include "dvi/Prescan.h"

#include <algorithm>

#include "base/DocumentError.h"
#include "dvi/ChineseText.h"
#include "dvi/ColourHandler.h"
#include "dvi/CommandWalker.h"
#include "dvi/DocumentOpening.h"
#include "dvi/PageInterpreter.h"
#include "dvi/PsPageSpecials.h"
#include "dvi/Specials.h"
#include "dvi/VirtualPackets.h"
#include "fonts/VirtualFonts.h"

namespace zerevuviv {

namespace {

bool TestBit(const std::uint8_t* map, std::size_t bit) { return (map[bit >> 3] >> (bit & 7)) & 1; }
void SetBit(std::uint8_t* map, std::size_t bit) { map[bit >> 3] = std::uint8_t(map[bit >> 3] | 1u << (bit & 7)); }

std::size_t CountBits(const std::uint8_t* map, std::size_t bytes) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < bytes; ++i) count += std::size_t(__builtin_popcount(map[i]));
  return count;
}

// One page of the scan, as the command walker's hooks: positions are not
// followed; only fonts, zitis and used characters are.
class TPageScanner {
 public:
  TPageScanner(TDviDocument& document, TPageScan scan, TPageCounts& counts, int pageIndex)
      : document_(document), reader_(document.File.Reader), counting_(scan == TPageScan::Counting), counts_(counts),
        pageIndex_(pageIndex) {
    special_.reserve(SpecialLengthLimit);
  }

  void Run() {
    document_.Page.ZitiStack.clear();
    document_.Page.PendingHanziByte = -1;
    WalkPage(reader_, *this);
  }

  std::int32_t Dimension(std::int32_t value) const { return value; }

  // Without counting only the dummy font's zitis matter; a page that is not
  // shown cannot fail for a character before its first font.
  std::int32_t Character(std::uint8_t c, const TStackEntry&) {
    if (!counting_ && !(font_.selected && document_.Page.FontKind == TFontKind::Dummy)) return 0;
    RequireFont(document_, font_);
    if (document_.Page.FontKind == TFontKind::Dummy) {
      SetZiti(document_, c);
    } else if (document_.Page.FontKind == TFontKind::Pk && IsVirtualFont(document_.Fonts, std::size_t(font_.index))) {
      CountVirtualCharacter(c);
    } else if (document_.Page.FontKind == TFontKind::Pk) {
      SetBit(document_.Fonts.PkUsedMaps[std::size_t(font_.index)].data(), c);
      ++counts_.items;
    } else {
      int code = 0;
      if (!CompleteHanziCode(document_, c, code)) return 0;
      MarkHanzi(code);
      ++counts_.items;
    }
    return 0;
  }

  void Rule(std::int32_t, std::int32_t, const TStackEntry&) {
    if (counting_) ++counts_.items;
  }

  void Font(std::uint32_t number) { SelectPageFont(document_, number, font_); }

  void Special(std::uint32_t length, const TStackEntry&) {
    if (!ReadSpecial(reader_, length, special_)) return;
    const bool drawsGraphics = ScanPsSpecial(document_, special_);
    if (IsZitiSpecial(special_)) SetZiti(document_, ZitiSpecialCharacter(special_));
    const bool colour = ScanColourSpecial(document_, special_);  // followed on every page
    if (!counting_) return;
    if (drawsGraphics) ++counts_.items;  // a PostScript layer it may start
    if (colour) {
      ++counts_.items;
    } else if (IsPictureSpecial(special_)) {
      ++counts_.items;
      counts_.nameBytes += PictureNameBytes;
    } else if (IsColorSpecial(special_) || IsCountedEmSpecial(special_)) {
      ++counts_.items;
    }
  }

  // The interpreter checks the stack; the scan only sizes the page.
  void Push(const TStackEntry&) {}
  void Pop(TStackEntry&) {}

  [[noreturn]] void Forbidden(std::uint8_t) {
    DocumentError(document_, TMessage("非法DVI文件", "Forbidden command found while scanning"));
  }

  void OtherCommand() { DropPendingHanzi(document_); }

 private:
  // The items a virtual character places count against the page's budget
  // at once: a page of them is never walked to its end first.
  void CountVirtualCharacter(std::uint8_t c) {
    const std::size_t before = counts_.items;
    RecordVirtualCharacter(document_, std::size_t(font_.index), c, counts_.items);
    counts_.packetItems = std::min(counts_.packetItems + (counts_.items - before), MaxPageItems * 2);
    if (counts_.packetItems > MaxPagePacketItems) {
      const long count0 = long(document_.File.Pages[std::size_t(pageIndex_)].count0);
      DocumentError(document_, FormatPair("第%ld页的虚拟字库字符展开为超过%d个项目",
                                          "The virtual font characters of page %ld expand to more than %d items",
                                          count0, int(MaxPagePacketItems)));
    }
  }

  // Bit index * fonts + font of the code's slot, the map made on first use.
  void MarkHanzi(int code) {
    const TSlotIndex at = SlotOf(document_.File, document_.Page, code);
    TZitiSlot& slot = document_.Fonts.ZitiSlots[std::size_t(at.slot)];
    const std::size_t fonts = document_.Fonts.CcFonts.size();
    if (slot.usedMap.empty())
      slot.usedMap.assign((std::size_t(SlotRangeSize(document_.File, at.slot)) * fonts + 7) / 8, 0);
    SetBit(slot.usedMap.data(), std::size_t(at.index) * fonts + std::size_t(document_.Page.CurrentCcFont));
  }

  TDviDocument& document_;
  TByteReader& reader_;
  const bool counting_;
  TPageCounts& counts_;
  const int pageIndex_;
  TPageFont font_;
  std::string special_;
};

// A page that is not shown, of a document without Chinese fonts: only its
// colour specials are followed, and a page that cannot be read (which would
// fail only when shown) ends there without a word.
class TColourScanner {
 public:
  explicit TColourScanner(TDviDocument& document) : document_(document), reader_(document.File.Reader) {
    special_.reserve(SpecialLengthLimit);
  }

  void Run() {
    try {
      WalkPage(reader_, *this);
    } catch (const TUnreadable&) {
    } catch (const TEndOfData&) {
    }
  }

  std::int32_t Dimension(std::int32_t value) const { return value; }
  std::int32_t Character(std::uint8_t, const TStackEntry&) { return 0; }
  void Rule(std::int32_t, std::int32_t, const TStackEntry&) {}
  void Font(std::uint32_t) {}
  void Special(std::uint32_t length, const TStackEntry&) {
    if (!ReadSpecial(reader_, length, special_)) return;
    ScanColourSpecial(document_, special_);
    ScanPsSpecial(document_, special_);
  }
  void Push(const TStackEntry&) {}
  void Pop(TStackEntry&) {}
  [[noreturn]] void Forbidden(std::uint8_t) { throw TUnreadable{}; }
  void OtherCommand() {}

 private:
  struct TUnreadable {};

  TDviDocument& document_;
  TByteReader& reader_;
  std::string special_;
};

// Empty tables for this document: the used maps, no glyph records yet.
void ResetGlyphTables(TFontTables& fonts) {
  if (fonts.ZitiSlots.size() != std::size_t(ZitiSlotCount)) {
    fonts.ZitiSlots.clear();
    fonts.ZitiSlots.resize(ZitiSlotCount);
  }
  for (TZitiSlot& slot : fonts.ZitiSlots) {
    slot.usedMap.clear();
    slot.glyphs.clear();
  }
  fonts.PkGlyphs.Clear();
  fonts.PkUsedMaps.assign(fonts.PkFonts.size(), std::array<std::uint8_t, 32>{});
  for (TDocumentVirtualFont& vf : fonts.VirtualFonts) vf.itemCounts.fill(0);
  fonts.SlotCellSizes.clear();
}

// `largest` takes the largest page's needs, `total` the packet items of all pages.
void ScanDocumentPage(TDviDocument& document, int index, TPageCounts& largest, TPageCounts& total) {
  TPageEntry& page = document.File.Pages[std::size_t(index)];
  page.startZiti = document.Page.CurrentZiti;
  StartPsScanOfPage(document, index);
  document.File.Reader.Seek(std::int64_t(document.File.BaseOffset) + page.offset);
  StartPageColours(document, index);
  if (IsPageSelected(document, page.count0, index + 1)) {
    document.messenger.ShowProgress(FormatPair("扫描第%ld页", "Scanning page %ld", long(page.count0)));
    TPageCounts counts;
    counts.items += PageStartColourItems(document);
    ScanPage(document, TPageScan::Counting, counts, index);
    total.packetItems += counts.packetItems;
    if (total.packetItems > MaxDocumentPacketItems)
      DocumentError(document, FormatPair("文档的虚拟字库字符展开为超过%d个项目",
                                         "The virtual font characters of the document expand to more than %d items",
                                         int(MaxDocumentPacketItems)));
    if (counts.items > MaxPageItems)
      DocumentError(document, FormatPair("第%ld页含有超过%d个项目", "Page %ld holds more than %d items",
                                         long(page.count0), int(MaxPageItems)));
    largest.items = std::max(largest.items, counts.items);
    largest.nameBytes = std::max(largest.nameBytes, counts.nameBytes);
  } else if (!document.Fonts.CcFonts.empty()) {
    // Zitis and colours set on pages that are not shown still reach the
    // later pages.
    document.messenger.ShowProgress(FormatPair("跳过第%ld页", "Skipping page %ld", long(page.count0)));
    TPageCounts unused;
    ScanPage(document, TPageScan::ZitisOnly, unused, index);
  } else {
    TColourScanner(document).Run();
  }
  FinishPageColours(document);
}

// Set bits in increasing order give records ordered by code, then font.
void BuildCjkGlyphs(TFontTables& fonts) {
  const std::size_t count = fonts.CcFonts.size();
  for (TZitiSlot& slot : fonts.ZitiSlots) {
    if (slot.usedMap.empty()) continue;
    slot.glyphs.reserve(CountBits(slot.usedMap.data(), slot.usedMap.size()));
    for (std::size_t bit = 0; bit < slot.usedMap.size() * 8; ++bit) {
      if (!TestBit(slot.usedMap.data(), bit)) continue;
      slot.glyphs.emplace_back();
      slot.glyphs.back().code = std::uint16_t(bit / count);
      slot.glyphs.back().sizeIndex = std::uint8_t(bit % count);
    }
    std::vector<std::uint8_t>().swap(slot.usedMap);
  }
}

void BuildPkGlyphs(TFontTables& fonts) {
  TPkGlyphTable& table = fonts.PkGlyphs;
  std::size_t total = 0;
  for (const auto& map : fonts.PkUsedMaps) total += CountBits(map.data(), map.size());
  table.glyphs.reserve(total);
  table.start.assign(fonts.PkFonts.size() + 1, 0);
  for (std::size_t font = 0; font < fonts.PkUsedMaps.size(); ++font) {
    table.start[font] = std::uint32_t(table.glyphs.size());
    for (int c = 0; c < 256; ++c) {
      if (!TestBit(fonts.PkUsedMaps[font].data(), std::size_t(c))) continue;
      table.glyphs.emplace_back();
      table.glyphs.back().code = std::uint8_t(c);
    }
  }
  table.start.back() = std::uint32_t(table.glyphs.size());
  std::vector<std::array<std::uint8_t, 32>>().swap(fonts.PkUsedMaps);
}

// Sized once here, so that interpreting a page allocates nothing.
void AllocatePageBuffers(TPageState& page, const TDviFile& file, const TPageCounts& largest) {
  page.DisplayList.Allocate(largest.items);
  page.PictureNameCapacity = largest.nameBytes + 1;
  page.PictureNames.clear();
  page.PictureNames.reserve(page.PictureNameCapacity);
  page.Stack.assign(file.StackLevels, TStackEntry{0, 0, 0, 0, 0, 0});
  page.ZitiStack.reserve(ZitiStackDepth);
}

}  // namespace

int PrescanDocument(TDviDocument& document) {
  if (!document.IsOpen) return 1;
  return RunDocumentOperation(document, [&document] {
    ReopenIfClosed(document);
    ResetGlyphTables(document.Fonts);
    document.PostScript = TPsDocument();
    TPageCounts largest{0, 0, 0}, total{0, 0, 0};
    for (int page = 0; page < int(document.File.PageCount); ++page) ScanDocumentPage(document, page, largest, total);
    if (!document.Fonts.CcFonts.empty()) BuildCjkGlyphs(document.Fonts);
    BuildPkGlyphs(document.Fonts);
    AllocatePageBuffers(document.Page, document.File, largest);
  });
}

void ScanPage(TDviDocument& document, TPageScan scan, TPageCounts& counts, int pageIndex) {
  TPageScanner(document, scan, counts, pageIndex).Run();
}

}  // namespace zerevuviv
