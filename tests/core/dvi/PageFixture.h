// Documents made page by page for the prescan and the interpreter, at 1000
// DVI units per font pixel (600 dpi), opened and prescanned, with glyph
// sizes filled in as the font loader would.
#pragma once

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/dvi/OpeningFixture.h"
#include "dvi/PageInterpreter.h"
#include "dvi/Prescan.h"

namespace zerevuviv {

class PageFixture : public OpeningFixture {
 protected:
  // num / den such that one font pixel at 600 dpi is 1000 DVI units.
  static constexpr std::uint32_t Num = 254, Den = 600;
  static constexpr std::int32_t Px = 1000;

  using Body = std::function<void(DviWriter&)>;
  struct Page {
    std::int32_t count0;
    Body body;
  };
  struct Font {
    std::uint32_t number;
    std::string name;
    std::uint32_t checksum = 0;
    std::uint32_t designSize = 10 * Px;
  };

  // A ccfnt font whose cell is width x height font pixels.
  static Font ChineseFont(std::uint32_t number, int width, int height) {
    // The checksum holds the height in points with 20 fraction bits.
    const double checksum = height * 72.27 * 1048576.0 / 600.0;
    return Font{number, "ccfnt" + std::to_string(height), std::uint32_t(std::lround(checksum)),
                std::uint32_t(width * Px)};
  }

  std::vector<std::uint8_t> Build(const std::vector<Page>& pages) const {
    DviWriter w;
    w.Preamble(Num, Den, 1000, comment);
    for (const Page& page : pages) {
      w.BeginPage({page.count0});
      page.body(w);
      w.EndPage();
    }
    DviWriter::PostValues post;
    post.stackDepth = stackDepth;
    w.Postamble(post);
    for (const Font& f : fonts) w.FontDef(f.number, f.name, f.checksum, f.designSize, f.designSize);
    w.PostPost();
    return w.Bytes();
  }

  // 0 when both the opening and the prescan succeed.
  int OpenAndScan(const std::vector<Page>& pages) {
    if (Open(Build(pages)) != 0) return 1;
    return PrescanDocument(document);
  }
  int OpenAndScan(const Body& body) { return OpenAndScan({Page{1, body}}); }

  // What TeX running again would leave: the same preamble, so the pages
  // start where the page table says, but other commands on them.
  void Rewrite(const std::vector<Page>& pages) {
    document.File.Reader.Close();
    dir.Write("doc.dvi", Build(pages));
  }
  void Rewrite(const Body& body) { Rewrite({Page{1, body}}); }

  // Gives every record of PK font `font` the same size and advance.
  void SizeGlyphs(std::size_t font, std::uint16_t width, std::uint16_t height, std::int16_t hoff,
                  std::int16_t voff, std::int32_t advance) {
    const TPkGlyphTable& table = document.Fonts.PkGlyphs;
    for (std::uint32_t i = table.Begin(font); i < table.End(font); ++i) {
      TPkGlyph& g = document.Fonts.PkGlyphs.glyphs[i];
      g.width = width;
      g.height = height;
      g.hoff = hoff;
      g.voff = voff;
      g.advance = advance;
    }
  }

  std::vector<TDisplayItem> Items() const {
    return std::vector<TDisplayItem>(document.Page.DisplayList.begin(), document.Page.DisplayList.end());
  }

  std::vector<Font> fonts{Font{0, "cmr10"}};
  std::string comment;
  std::optional<std::uint16_t> stackDepth;
};

// Field by field, for readable failures.
inline void ExpectItem(const TDisplayItem& item, TItemType type, int x, int y, int width, int height, int base) {
  EXPECT_EQ(item.type, type);
  EXPECT_EQ(item.x, x);
  EXPECT_EQ(item.y, y);
  EXPECT_EQ(item.width, width);
  EXPECT_EQ(item.height, height);
  EXPECT_EQ(item.base, base);
}

}  // namespace zerevuviv
