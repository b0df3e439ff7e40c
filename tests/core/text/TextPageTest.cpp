// The page text model from display lists laid out here as TeX would set
// them in an OT1 font: accents over letters, ligatures, word spaces and
// kerns, sub- and superscripts, lines out of reading order; then the
// search over it: a word broken by a hyphen, the case rule, Chinese lines.
#include <gtest/gtest.h>

#include "text/GlyphList.h"
#include "text/TexEncodings.h"
#include "text/TextPage.h"
#include "text/TextSearch.h"

namespace zerevuviv {
namespace {

constexpr double UnitsPerPixel = 4096;   // DVI units
constexpr std::int32_t FontSize = 655360;  // 10 pt: 160 pixels
constexpr int Advance = 80;               // pixels, every character
constexpr int WordGap = 50;               // pixels: TeX's space of 53 shrunk a little
constexpr int Kern = 6;                   // pixels: less than a quarter of the space

// One font (cmr10's OT1 texts, its space a third of its size) and the
// glyphs of the codes the tests set, each Advance wide.
class TLaidOutPage {
 public:
  TLaidOutPage() {
    file_.PixelsPerUnitX = file_.PixelsPerUnitY = 1 / UnitsPerPixel;
    TPkFontDef font;
    font.name = "cmr10";
    font.scale = FontSize;
    fonts_.PkFonts.push_back(font);
    fonts_.DviPkFontCount = 1;
    fonts_.PkGlyphs.start = {0, 256};
    fonts_.PkGlyphs.glyphs.resize(256);
    for (int code = 0; code < 256; ++code) {
      TPkGlyph& glyph = fonts_.PkGlyphs.glyphs[std::size_t(code)];
      glyph.code = std::uint8_t(code);
      glyph.width = Advance - 10;
      glyph.height = 100;
      glyph.voff = 100;
      glyph.advance = std::int32_t(Advance * UnitsPerPixel);
    }
    TFontText text;
    for (int code = 0; code < 128; ++code) {
      if (const char* chars = TexEncodingText(TTexEncoding::Ot1, code)) {
        text.texts[std::size_t(code)] = chars;
        text.defined[std::size_t(code)] = true;
      }
    }
    text.space = FontSize / 3;
    texts_.pkFonts.push_back(text);
    items_.Allocate(1000);
  }

  // Sets `codes` from (x, baseline) on, each advancing Advance; returns the
  // x after the last.
  int Set(int x, int baseline, const std::vector<int>& codes) {
    for (int code : codes) {
      Place(code, x, baseline);
      x += Advance;
    }
    return x;
  }
  // An accent as \accent sets it: over the letter at x, moving nowhere.
  void Accent(int code, int x, int baseline) { Place(code, x, baseline); }

  TTextPage Page() {
    TDisplayItem end;
    end.type = TItemType::PageEnd;
    return MakeTextPage(items_, fonts_, file_, texts_);
  }

 private:
  void Place(int code, int x, int baseline) {
    TDisplayItem item;
    item.type = TItemType::PkChar;
    item.ref = std::uint32_t(code);
    item.x = std::int16_t(x);
    item.y = std::int16_t(baseline - 100);
    item.base = 100;
    item.width = Advance - 10;
    item.height = 100;
    items_.Append(item);
  }

  TDviFile file_;
  TFontTables fonts_;
  TDocumentFontText texts_;
  TDisplayList items_;
};

std::vector<int> Codes(const std::string& ascii) { return std::vector<int>(ascii.begin(), ascii.end()); }

TEST(TextPage, AccentsLigaturesSpacesAndLinesInReadingOrder) {
  TLaidOutPage laid;
  // The second line comes first in the DVI file.
  int x = laid.Set(0, 400, {0x0C});             // the fi ligature
  x = laid.Set(x, 400, Codes("anc"));
  laid.Accent(0x13, x, 400);                    // \'e
  x = laid.Set(x, 400, Codes("ee"));
  // First line: Gr\"o\ss e, then na\"\i ve after a word space.
  x = laid.Set(0, 100, Codes("Gr"));
  laid.Accent(0x7F, x, 100);
  x = laid.Set(x, 100, Codes("o"));
  x = laid.Set(x + Kern, 100, {0x19});
  x = laid.Set(x, 100, Codes("e"));
  x += WordGap;
  x = laid.Set(x, 100, Codes("na"));
  laid.Accent(0x7F, x, 100);
  x = laid.Set(x, 100, {0x10});                 // the dotless i
  x = laid.Set(x, 100, Codes("ve"));
  // A superscript two: higher, smaller, still on the line.
  laid.Set(x, 50, Codes("2"));

  const TTextPage page = laid.Page();
  EXPECT_EQ(page.Text(), "Gr\xC3\xB6\xC3\x9F" "e na\xC3\xAFve2\nfianc\xC3\xA9" "e");
  ASSERT_EQ(page.lines.size(), 2u);
  EXPECT_LT(page.lines[0].box.bottom, page.lines[1].box.top + 200);
  // Copying part of a line, and across the line break.
  EXPECT_EQ(page.Text(0, 4), "Gr\xC3\xB6\xC3\x9F");
  EXPECT_EQ(page.Text(8, 12), "ve2\nfi");
}

TEST(TextPage, PointsFindTheirCharactersAndWords) {
  TLaidOutPage laid;
  int x = laid.Set(0, 100, Codes("one"));
  x = laid.Set(x + WordGap, 100, Codes("two"));
  laid.Set(0, 300, Codes("three"));
  const TTextPage page = laid.Page();
  ASSERT_EQ(page.chars.size(), 11u);
  EXPECT_EQ(page.CharAt(Advance + 5, 60), 1u);                   // the "n"
  EXPECT_EQ(page.CharAt(-500, 90), 0u);                          // left of the line: its first
  EXPECT_EQ(page.CharAt(5000, 280), 10u);                        // right of the last line: its last
  EXPECT_EQ(page.WordAt(4), std::make_pair(std::size_t(3), std::size_t(6)));  // "two"
  EXPECT_EQ(page.Boxes(1, 8).size(), 2u);
  EXPECT_FALSE(TTextPage().CharAt(0, 0));
}

TTextPage LinesOf(const std::vector<std::vector<std::string>>& lines) {
  TTextPage page;
  int y = 0;
  for (const auto& words : lines) {
    TTextLine line;
    line.first = page.chars.size();
    int x = 0;
    for (const std::string& word : words) {
      bool first = true;
      for (char32_t c : DecodeUtf8(word)) {
        TTextChar ch;
        AppendUtf8(ch.text, c);
        ch.box = {x, y, x + 10, y + 20};
        ch.spaceBefore = first && x > 0;
        first = false;
        page.chars.push_back(ch);
        x += 10;
      }
      x += 10;
    }
    line.end = page.chars.size();
    page.lines.push_back(line);
    y += 30;
  }
  return page;
}

std::vector<std::pair<std::size_t, std::size_t>> Found(const TTextPage& page, const std::string& query) {
  const TSearchText text = MakeSearchText(page);
  std::vector<std::pair<std::size_t, std::size_t>> found;
  for (const TTextMatch& match : FindMatches(page, text, TSearchQuery(query), 0)) found.emplace_back(match.first, match.end);
  return found;
}

TEST(TextSearch, HyphenatedWordsCaseAndChineseLines) {
  const TTextPage page = LinesOf({{"An", "extra-"}, {"ordinary", "Größe,", "well-"}, {"42", "größe"}, {"中文"}, {"字", "x"}});
  using Matches = std::vector<std::pair<std::size_t, std::size_t>>;
  // The hyphen that breaks a word is left out; it stays in copied text.
  EXPECT_EQ(Found(page, "extraordinary"), (Matches{{2, 16}}));
  EXPECT_EQ(page.Text(2, 16), "extra-\nordinary");
  const TTextMatch match = FindMatches(page, MakeSearchText(page), TSearchQuery("extraordinary"), 3)[0];
  EXPECT_EQ(match.boxes.size(), 2u);
  EXPECT_EQ(match.page, 3);
  // A hyphen before a digit joins nothing.
  EXPECT_EQ(Found(page, "well- 42"), (Matches{{22, 29}}));
  // Small letters find either case; a capital asks for that case.
  EXPECT_EQ(Found(page, "größe"), (Matches{{16, 21}, {29, 34}}));
  EXPECT_EQ(Found(page, "Größe"), (Matches{{16, 21}}));
  EXPECT_EQ(Found(page, "GRÖSSE"), Matches{});
  EXPECT_EQ(Found(page, "an  EXTRA"), Matches{}) << "white space counts once, case counts";
  EXPECT_EQ(Found(page, "an  extra"), (Matches{{0, 7}}));
  // Chinese characters meet across a line end without a space.
  EXPECT_EQ(Found(page, "中文字"), (Matches{{34, 37}}));
  EXPECT_EQ(Found(page, ""), Matches{});
  EXPECT_EQ(Found(page, "   "), Matches{});
}

}  // namespace
}  // namespace zerevuviv
