// The printout run by the print loop on pages in memory: the chosen pages in
// order, each the page renderer's own picture at the printer's scale placed
// at the centring offsets; a page that cannot be read ends the job; and the
// screen's page, zoom and scroll position come back afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <utility>

#include "print/Printout.h"
#include "support/DviWriter.h"
#include "support/PkWriter.h"
#include "support/ScriptedPlatform.h"
#include "support/TempDir.h"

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

// The width of the page's rule in the display list, font pixels: it tells
// the pages apart.
int RuleWidth(const TDviDocument& document) {
  for (std::size_t i = 0; i < document.Page.DisplayList.Size(); ++i)
    if (document.Page.DisplayList[i].type == TItemType::Rule) return document.Page.DisplayList[i].width;
  return -1;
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

class PrintoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options.Chinese = 0;
    options.PkPathTemplate = dir.Path() + "/PIXEL/DPI$d";
    options.FontDir = dir.Path() + "/HZFONTS";
    PkWriter pk;
    pk.Preamble();
    PkCharacter a;
    a.code = 'A';
    a.art = LetterA;
    a.voff = 6;
    pk.Character(a);
    pk.Post();
    dir.Write("PIXEL/DPI600/cmr10.PK", pk.Bytes());
    ASSERT_EQ(session.LoadDocument(dir.Write("paper.dvi", FivePages())), 0) << platform.LastBoxText();
    session.Resize(400, 300);
  }

  // The whole printable area as the screen renderer draws the page at the
  // printer's scale with the centring offsets as its margins.
  std::unique_ptr<TMemoryDevice> ExpectedSheet(int page, const TPrinterCaps& caps, int numColors) {
    TDviDocument& document = session.Document();
    const TPrintGeometry g = PrintGeometry(document, caps);
    EXPECT_EQ(session.ReadPage(page), 0);
    const double kept = options.Zoom;
    options.Zoom = g.scale;
    FreeScaledGlyphs(document);
    TPageRenderer renderer;
    TImageRequest request;
    request.printMode = TPrintMode::Print;
    request.numColors = numColors;
    auto sheet = RenderPageToImage(document, renderer, TPictureLayout{g.offsetX, g.offsetY, caps.horzRes, caps.vertRes},
                                   request);
    options.Zoom = kept;
    FreeScaledGlyphs(document);
    return sheet;
  }

  TempDir dir;
  ScriptedPlatform platform;
  TViewerOptions options;
  TDocumentSession session{platform, options, dir.File("zerevuviv.EXE")};
};

// Pixels that differ, and the ink pixels of the sheet.
std::pair<long, long> Differences(const TMemoryDevice& sheet, const TMemoryDevice& expected) {
  long wrong = 0, ink = 0;
  for (int y = 0; y < sheet.Height(); ++y)
    for (int x = 0; x < sheet.Width(); ++x) {
      wrong += sheet.Color(x, y) != expected.Color(x, y);
      ink += sheet.Color(x, y) != TRgbColor{255, 255, 255};
    }
  return {wrong, ink};
}

TEST_F(PrintoutTest, PrintsTheChosenPagesInOrderAsTheScreenDrawsThemAtThePrinterScale) {
  struct TCase {
    const char* what;
    TPrinterCaps caps;
    int numColors;
    std::optional<TPrintSelection> chosen;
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
    session.SetPrintSelection(c.chosen);
    TZerevuVivdowPrintout printout("paper.dvi", session, TPrintMode::Print);
    TMemoryTarget target(c.caps, c.numColors);
    ASSERT_EQ(PrintPages(printout, target), int(c.pages.size()));
    ASSERT_EQ(target.sheets.size(), std::max<std::size_t>(1, c.pages.size()));
    EXPECT_DOUBLE_EQ(options.Zoom, c.scale);
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      SCOPED_TRACE("sheet " + std::to_string(i + 1));
      auto expected = ExpectedSheet(c.pages[i], c.caps, c.numColors);
      ASSERT_TRUE(expected);
      const auto [wrong, ink] = Differences(*target.sheets[i], *expected);
      EXPECT_EQ(wrong, 0);
      EXPECT_GT(ink, 20);
    }
  }
  EXPECT_TRUE(platform.Boxes().empty()) << platform.LastBoxText();
}

TEST_F(PrintoutTest, TheJobTakesTitleAndBandingThePreviewNeither) {
  TZerevuVivdowPrintout job("paper.dvi", session, TPrintMode::Print);
  EXPECT_EQ(job.Title(), "paper.dvi");
  EXPECT_TRUE(job.Banding());
  TZerevuVivdowPrintout preview("paper.dvi", session, TPrintMode::Preview);
  EXPECT_EQ(preview.Title(), "");
  EXPECT_FALSE(preview.Banding());
}

TEST_F(PrintoutTest, ThePreviewHasTheFirstChosenPageOnly) {
  session.SetPrintSelection(TPrintSelection{3, 4});
  TZerevuVivdowPrintout preview("", session, TPrintMode::Preview);
  preview.SetPrintParams(TPrinterCaps{300, 300, 1200, 1500});
  ASSERT_TRUE(preview.HasPage(1));
  const int shown = RuleWidth(session.Document());
  EXPECT_FALSE(preview.HasPage(2));
  EXPECT_EQ(RuleWidth(session.Document()), shown);
  ASSERT_EQ(session.ReadPage(3), 0);
  EXPECT_EQ(RuleWidth(session.Document()), shown);  // page 4 was read, not page 5
  ASSERT_EQ(session.ReadPage(4), 0);
  EXPECT_GT(RuleWidth(session.Document()), shown);
  TMemoryDevice window(120, 150);
  preview.PrintPage(1, window, TViewRect{0, 0, 120, 150}, 120);
  EXPECT_DOUBLE_EQ(preview.Geometry().factor, 0.1);
  EXPECT_DOUBLE_EQ(options.Zoom, 0.05);
}

// The file goes away under the job: the first page prints, reading the
// second fails (reported, the document closed) and the job ends there.
TEST_F(PrintoutTest, APageThatCannotBeReadEndsTheJobAfterThePagesPrinted) {
  session.SetPrintSelection(TPrintSelection{0, 4});
  TZerevuVivdowPrintout printout("paper.dvi", session, TPrintMode::Print);
  TMemoryTarget target(TPrinterCaps{300, 300, 1200, 1500}, 2);
  const std::string path = session.Document().File.FileName;
  target.whileOnFirstSheet = [&] { ASSERT_EQ(unlink(path.c_str()), 0); };
  EXPECT_EQ(PrintPages(printout, target), 1);
  EXPECT_FALSE(session.DocOpen());
  EXPECT_FALSE(platform.Boxes().empty());
}

TEST_F(PrintoutTest, AJobStopsBeforeThePageTheUserCancelled) {
  session.SetPrintSelection(TPrintSelection{0, 2, 4});
  TZerevuVivdowPrintout printout("paper.dvi", session, TPrintMode::Print);
  TMemoryTarget target(TPrinterCaps{300, 300, 1200, 1500}, 2);
  std::vector<std::pair<int, int>> asked;
  const int printed = PrintPages(printout, target, [&](int page, int pages) {
    asked.emplace_back(page, pages);
    return page < 3;
  });
  EXPECT_EQ(printed, 2);
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(target.sheets.size(), 2u);
}

// After a job, and after one that read no page at all, the screen shows its
// page again at its zoom and scroll position; a job that closed the
// document leaves the zoom as it was.
TEST_F(PrintoutTest, TheScreenComesBackAsItWas) {
  struct TCase {
    const char* what;
    std::optional<TPrintSelection> chosen;
    bool removeFile;
  };
  const TCase cases[] = {
      {"pages 3 and 5 printed", TPrintSelection{2, 4}, false},
      {"nothing printed (a cancelled print dialog)", TPrintSelection{}, false},
      {"the document closed by a page that cannot be read", TPrintSelection{1}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(session.LoadDocument(dir.Write("paper.dvi", FivePages())), 0);
    session.SetZoom(0.5);
    ASSERT_EQ(session.GoToPage(3), 0);
    const int shownRule = RuleWidth(session.Document());
    session.ScrollTo(2, 3);
    const int scrollX = session.Geometry().ScrollX(), scrollY = session.Geometry().ScrollY();
    ASSERT_GT(scrollX + scrollY, 0);
    session.SetPrintSelection(c.chosen);
    {
      TBorrowedScreen borrowed(session, TPrintMode::Print);
      EXPECT_EQ(session.PrintMode(), TPrintMode::Print);
      EXPECT_EQ(options.Zoom, -1);
      if (c.removeFile) ASSERT_EQ(unlink(session.Document().File.FileName.c_str()), 0);
      TZerevuVivdowPrintout printout("paper.dvi", session, TPrintMode::Print);
      TMemoryTarget target(TPrinterCaps{300, 300, 1200, 1500}, 2);
      PrintPages(printout, target);
    }
    EXPECT_EQ(session.PrintMode(), TPrintMode::Screen);
    EXPECT_EQ(options.Zoom, 0.5);
    EXPECT_EQ(session.DocOpen(), !c.removeFile);
    if (c.removeFile) continue;
    EXPECT_EQ(session.PageIndex(), 3);
    EXPECT_TRUE(session.PageReady());
    EXPECT_EQ(RuleWidth(session.Document()), shownRule);
    EXPECT_EQ(session.Geometry().ScrollX(), scrollX);
    EXPECT_EQ(session.Geometry().ScrollY(), scrollY);
  }
}

}  // namespace
}  // namespace zerevuviv
