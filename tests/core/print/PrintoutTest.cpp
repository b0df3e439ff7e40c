// The printout run by the print loop on pages in memory: the chosen pages in
// order, each the page renderer's own picture at the printer's scale placed
// at the centring offsets, and a page that cannot be read ending the job.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <utility>

#include "core/fonts/FontFixture.h"
#include "dvi/PageInterpreter.h"
#include "print/Printout.h"

namespace zerevuviv {
namespace {

const GlyphArt LetterA = {
    "....**....", "...****...", "..**..**..", ".**....**.", ".********.", "**......**", "**......**",
};

// Five pages numbered 1 to 5; page k sets "A" and a rule k units long at a
// place of its own, so every page looks different.
std::vector<std::uint8_t> FivePages() {
  DviWriter w;
  w.Preamble();
  for (int k = 1; k <= 5; ++k) {
    w.BeginPage({k});
    if (k == 1) w.FontDef(0, "cmr10", 0, 655360, 655360);
    w.Down(3000000 + 200000 * k).Right(600000 * k);
    w.FontNum(0).SetChar('A').SetRule(200000, 300000 * k);
    w.EndPage();
  }
  w.Postamble();
  w.FontDef(0, "cmr10", 0, 655360, 655360);
  w.PostPost();
  return w.Bytes();
}

// Sheets in memory, one device per page.
class TMemoryTarget : public TPrintTarget {
 public:
  TMemoryTarget(const TPrinterCaps& caps, int numColors) : caps_(caps), numColors_(numColors) { AddSheet(); }

  TPrinterCaps Caps() const override { return caps_; }
  TOutputDevice& Device() override {
    if (whileOnFirstSheet && sheets.size() == 1) std::exchange(whileOnFirstSheet, nullptr)();
    return *sheets.back();
  }
  bool NewPage() override {
    AddSheet();
    return true;
  }

  std::vector<std::unique_ptr<TMemoryDevice>> sheets;
  std::function<void()> whileOnFirstSheet;  // runs once, when the first page is drawn

 private:
  void AddSheet() { sheets.push_back(std::make_unique<TMemoryDevice>(caps_.horzRes, caps_.vertRes, numColors_)); }
  TPrinterCaps caps_;
  int numColors_;
};

// The width of the page's rule, font pixels: it tells the pages apart.
int RuleWidth(const TDviDocument& document) {
  for (std::size_t i = 0; i < document.DisplayList.Size(); ++i)
    if (document.DisplayList[i].type == ItemRule) return document.DisplayList[i].width;
  return -1;
}

class PrintoutTest : public TFontFixture {
 protected:
  void SetUp() override {
    WritePk("cmr10", {PkChar('A', LetterA, 0, 6)});
    options.BorderX = options.BorderY = TLength{0, UnitPx};
    ASSERT_EQ(OpenAndLoad(FivePages()), 0) << platform.LastBoxText();
    document.Reader.Close();
  }

  // The screen renderer's picture of a page at a zoom, without margins.
  std::unique_ptr<TMemoryDevice> ScreenPicture(int page, double zoom, int numColors) {
    EXPECT_EQ(InterpretPage(document, page), 0);
    const double kept = options.Zoom;
    options.Zoom = zoom;
    FreeScaledGlyphs(document);
    TPageRenderer renderer;
    TImageRequest request;
    request.printMode = 1;
    request.numColors = numColors;
    auto picture = RenderPageToImage(document, renderer, request);
    options.Zoom = kept;
    FreeScaledGlyphs(document);
    return picture;
  }

  TPageRenderer renderer;
};

// Whether the sheet shows the picture at (x0, y0) and paper everywhere else;
// the number of ink pixels it holds.
long ExpectSheetShows(const TMemoryDevice& sheet, const TMemoryDevice& picture, int x0, int y0) {
  long ink = 0, wrong = 0;
  const TRgbColor white{255, 255, 255};
  for (int y = 0; y < sheet.Height(); ++y)
    for (int x = 0; x < sheet.Width(); ++x) {
      const bool inside = x >= x0 && y >= y0 && x < x0 + picture.Width() && y < y0 + picture.Height();
      const TRgbColor expected = inside ? picture.Color(x - x0, y - y0) : white;
      wrong += sheet.Color(x, y) != expected;
      ink += sheet.Color(x, y) != white;
    }
  EXPECT_EQ(wrong, 0);
  return ink;
}

TEST_F(PrintoutTest, PrintsTheChosenPagesInOrderAsTheScreenDrawsThemAtThePrinterScale) {
  struct TCase {
    const char* what;
    TPrinterCaps caps;
    int numColors;
    std::optional<TPrintSelection> selection;
    std::vector<int> pages;
    double scale;
  };
  const TCase cases[] = {
      {"pages 3 and 5 on a 300-dpi monochrome printer", {300, 300, 1200, 1500}, 2, TPrintSelection{2, 4}, {2, 4}, 0.5},
      {"the same in colour: grey levels at half size", {300, 300, 1200, 1500}, -1, TPrintSelection{2, 4}, {2, 4},
       0.5},
      {"600 dpi, 1:1, on paper narrower than the page", {600, 600, 1000, 3000}, 2, TPrintSelection{0, 1, 3},
       {0, 1, 3}, 1.0},
      {"no recorded choice prints every page", {300, 150, 1200, 900}, 2, std::nullopt, {0, 1, 2, 3, 4}, 0.25},
      {"an empty choice prints nothing", {300, 300, 1200, 1500}, 2, TPrintSelection{}, {}, 0.2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    options.Zoom = 0.2;
    TZerevuVivdowPrintout printout("paper.dvi", document, renderer, c.selection, false);
    TMemoryTarget target(c.caps, c.numColors);
    ASSERT_EQ(PrintPages(printout, target), int(c.pages.size()));
    ASSERT_EQ(target.sheets.size(), std::max<std::size_t>(1, c.pages.size()));
    EXPECT_DOUBLE_EQ(options.Zoom, c.scale);
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      SCOPED_TRACE("sheet " + std::to_string(i + 1));
      const TPrintGeometry g = PrintGeometry(document, c.caps);
      auto picture = ScreenPicture(c.pages[i], c.scale, c.numColors);
      ASSERT_TRUE(picture);
      EXPECT_GT(ExpectSheetShows(*target.sheets[i], *picture, g.offsetX, g.offsetY), 20);
    }
  }
  EXPECT_TRUE(platform.Boxes().empty()) << platform.LastBoxText();
}

TEST_F(PrintoutTest, TheJobTakesTitleAndBandingThePreviewNeither) {
  const std::optional<TPrintSelection> none;
  TZerevuVivdowPrintout job("paper.dvi", document, renderer, none, false);
  EXPECT_EQ(job.Title(), "paper.dvi");
  EXPECT_TRUE(job.Banding());
  TZerevuVivdowPrintout preview("paper.dvi", document, renderer, none, true);
  EXPECT_EQ(preview.Title(), "");
  EXPECT_FALSE(preview.Banding());
}

TEST_F(PrintoutTest, ThePreviewHasTheFirstChosenPageOnly) {
  const std::optional<TPrintSelection> chosen = TPrintSelection{3, 4};
  TZerevuVivdowPrintout preview("", document, renderer, chosen, true);
  preview.SetPrintParams(TPrinterCaps{300, 300, 1200, 1500});
  ASSERT_TRUE(preview.HasPage(1));
  const int shown = RuleWidth(document);
  EXPECT_FALSE(preview.HasPage(2));
  EXPECT_EQ(RuleWidth(document), shown);
  ASSERT_EQ(InterpretPage(document, 3), 0);
  EXPECT_EQ(RuleWidth(document), shown);  // page 4 was read, not page 5
  ASSERT_EQ(InterpretPage(document, 4), 0);
  EXPECT_GT(RuleWidth(document), shown);
  TMemoryDevice window(120, 150);
  preview.PrintPage(1, window, TViewRect{0, 0, 120, 150}, 120);
  EXPECT_DOUBLE_EQ(preview.Geometry().factor, 0.1);
  EXPECT_DOUBLE_EQ(options.Zoom, 0.05);
}

// The file goes away under the job: the first page prints, reading the
// second fails (reported, the document closed) and the job ends there.
TEST_F(PrintoutTest, APageThatCannotBeReadEndsTheJobAfterThePagesPrinted) {
  const std::optional<TPrintSelection> chosen = TPrintSelection{0, 4};
  TZerevuVivdowPrintout printout("paper.dvi", document, renderer, chosen, false);
  TMemoryTarget target(TPrinterCaps{300, 300, 1200, 1500}, 2);
  const std::string path = document.FileName;
  target.whileOnFirstSheet = [&] {
    document.Reader.Close();  // as between two pages on the screen
    ASSERT_EQ(unlink(path.c_str()), 0);
  };
  EXPECT_EQ(PrintPages(printout, target), 1);
  EXPECT_FALSE(document.IsOpen);
  ASSERT_FALSE(platform.Boxes().empty());
}

}  // namespace
}  // namespace zerevuviv
