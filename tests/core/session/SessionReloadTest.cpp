// The reload of a document whose file changed on disk: TeX ran again.
#include "session/DocumentSession.h"

#include <cstdio>
#include <functional>

#include "SessionFixture.h"
#include "bitmaps/GlyphTables.h"

namespace zerevuviv {
namespace {

class SessionReloadTest : public SessionFixture {
 protected:
  // The document of pages 1 to 3 at 1:1, shown at page 2 and scrolled.
  void ShowScrolledPage(const std::vector<TFontOnPage>& fonts = {TFontOnPage()}) {
    options.Zoom = 1.0;
    ASSERT_EQ(Load(Document({1, 2, 3}, fonts)), 0) << platform.LastBoxText();
    ASSERT_EQ(session.GoToPage(1), 0);
    session.ScrollTo(3, 4);
    ASSERT_EQ(session.Geometry().ScrollX(), 3);
    ASSERT_EQ(session.Geometry().ScrollY(), 4);
  }
  const TPkGlyph* Glyph(std::size_t font, std::uint8_t code) const {
    const std::int32_t k = FindPkGlyph(session.Document().Fonts.PkGlyphs, font, code);
    return k < 0 ? nullptr : &session.Document().Fonts.PkGlyphs.glyphs[std::size_t(k)];
  }
  // Page 2 of the first version, as the display list holds it.
  std::vector<TDisplayItem> Items() const {
    const TDisplayList& list = session.Document().Page.DisplayList;
    return std::vector<TDisplayItem>(list.begin(), list.end());
  }
};

TEST_F(SessionReloadTest, ARewrittenFileShowsTheSamePageAtTheSameScrollPosition) {
  ShowScrolledPage();
  EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Unchanged);

  WriteDocument(Document({1, 2, 3, 4}, {TFontOnPage{"cmr10", {'A', 'B'}}}));
  ASSERT_TRUE(session.FileChanged());
  EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Reloaded) << platform.LastBoxText();
  EXPECT_EQ(session.PageIndex(), 1);
  EXPECT_TRUE(session.PageReady());
  EXPECT_EQ(session.Document().File.PageCount, 4);
  EXPECT_EQ(session.Geometry().ScrollX(), 3);
  EXPECT_EQ(session.Geometry().ScrollY(), 4);
  EXPECT_FALSE(session.FileChanged());
  EXPECT_EQ(Items().size(), 3u);  // A, B and the page's end
  EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Unchanged);
  EXPECT_TRUE(platform.Boxes().empty());
}

TEST_F(SessionReloadTest, TheScrollPositionIsClampedToTheNewRanges) {
  ShowScrolledPage();
  session.Viewport(TViewportCommand::BottomRight);
  const int x = session.Geometry().ScrollX(), y = session.Geometry().ScrollY();
  WriteDocument(HalfSizeDocument(2));
  EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Reloaded) << platform.LastBoxText();
  EXPECT_EQ(session.PageIndex(), 1);
  EXPECT_LT(session.Geometry().RangeX(), x);
  EXPECT_LT(session.Geometry().RangeY(), y);
  EXPECT_EQ(session.Geometry().ScrollX(), session.Geometry().RangeX());
  EXPECT_EQ(session.Geometry().ScrollY(), session.Geometry().RangeY());
}

TEST_F(SessionReloadTest, OnlyTheFontsThatChangedAreOpened) {
  ShowScrolledPage({TFontOnPage{"cmr10", {'A'}}});
  const std::vector<std::uint8_t> bitmapA = Glyph(0, 'A')->bitmap;
  // cmr10 is no longer there: its glyph A can only be taken over, and its B
  // would need the file.
  ASSERT_EQ(std::remove(dir.File("PIXEL/DPI600/cmr10.PK").c_str()), 0);
  WritePk("cmbx10", {'A', 'C'});
  WriteDocument(Document({1, 2, 3}, {TFontOnPage{"cmr10", {'A'}}, TFontOnPage{"cmbx10", {'C'}}}));

  EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Reloaded) << platform.LastBoxText();
  const TDviDocument& document = session.Document();
  ASSERT_EQ(document.Fonts.PkPaths.size(), 2u);
  EXPECT_EQ(document.Fonts.PkPaths[0], "");  // cmr10: every glyph taken over
  EXPECT_EQ(document.Fonts.PkPaths[1], dir.File("PIXEL/DPI600/cmbx10.PK"));
  ASSERT_NE(Glyph(0, 'A'), nullptr);
  EXPECT_EQ(Glyph(0, 'A')->bitmap, bitmapA);
  EXPECT_FALSE(Glyph(1, 'C')->bitmap.empty());
  // Nothing stays set aside.
  EXPECT_TRUE(document.SetAside.SetAsidePkFonts.empty());
  EXPECT_TRUE(document.SetAside.SetAsideCjkGlyphs.empty());

  // A character of the vanished font that was never loaded cannot be.
  WriteDocument(Document({1, 2, 3}, {TFontOnPage{"cmr10", {'A', 'B'}}}));
  EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Failed);
  EXPECT_FALSE(session.DocOpen());
  EXPECT_NE(platform.LastBoxText().find("cmr10"), std::string::npos) << platform.LastBoxText();
}

TEST_F(SessionReloadTest, AFileStillBeingWrittenKeepsThePageShownUntilItIsWhole) {
  ShowScrolledPage();
  const std::vector<TDisplayItem> shown = Items();
  const std::vector<std::uint8_t> whole = Document({1, 2, 3}, {TFontOnPage{"cmr10", {'B', 'A'}}});
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> noPostamble(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2));
  std::vector<std::uint8_t> nothingYet;
  const Case cases[] = {
      {"empty, just truncated by TeX", nothingYet},
      {"pages but no postamble yet", noPostamble},
      {"a page chain that stops short of its count", Document({1, 2}, {TFontOnPage()}, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteDocument(c.bytes);
    EXPECT_EQ(session.ReloadIfChanged(TReloadMode::WhileWriting), TReloadResult::Incomplete);
    // Asking again about the same unfinished version does not read it again.
    EXPECT_EQ(session.ReloadIfChanged(TReloadMode::WhileWriting), TReloadResult::Incomplete);
    EXPECT_TRUE(session.DocOpen());
    EXPECT_TRUE(session.PageReady());
    EXPECT_EQ(session.PageIndex(), 1);
    EXPECT_EQ(session.Geometry().ScrollY(), 4);
    EXPECT_EQ(Items().size(), shown.size());
    EXPECT_TRUE(platform.Boxes().empty()) << platform.LastBoxText();
  }
  WriteDocument(whole);
  EXPECT_EQ(session.ReloadIfChanged(TReloadMode::WhileWriting), TReloadResult::Reloaded) << platform.LastBoxText();
  EXPECT_EQ(session.PageIndex(), 1);
  EXPECT_EQ(session.Geometry().ScrollY(), 4);
  EXPECT_NE(Items()[0].width, shown[0].width);  // B, wider than A, comes first now
  EXPECT_TRUE(platform.Boxes().empty());
}

// A page turned after TeX wrote a new version, before the watcher told:
// the old page table points into the old file, so the new version is
// loaded first, and a version still being written is not read at all.
TEST_F(SessionReloadTest, APageTurnAfterTeXRewroteTheFileReadsTheNewVersion) {
  ShowScrolledPage();
  const std::vector<TDisplayItem> shown = Items();
  // Wider pages: every page begins further on than in the version loaded.
  const std::vector<std::uint8_t> whole = Document({1, 2, 3, 4}, {TFontOnPage{"cmr10", {'B', 'A', 'B', 'A'}}});
  std::vector<std::uint8_t> noPostamble(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2));

  WriteDocument(noPostamble);
  EXPECT_EQ(session.GoToPage(2), 0);
  EXPECT_TRUE(session.DocOpen());
  EXPECT_EQ(session.PageIndex(), 1);
  EXPECT_EQ(Items().size(), shown.size());
  EXPECT_TRUE(session.FileChanged());  // the reload is still owed

  WriteDocument(whole);
  EXPECT_EQ(session.GoToPage(2), 0) << platform.LastBoxText();
  EXPECT_EQ(session.Document().File.PageCount, 4);
  EXPECT_EQ(session.PageIndex(), 2);
  EXPECT_EQ(Items().size(), 5u);  // B, A, B, A and the page's end
  EXPECT_FALSE(session.FileChanged());
  EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Unchanged);
  EXPECT_TRUE(platform.Boxes().empty()) << platform.LastBoxText();
}

TEST_F(SessionReloadTest, AFileThatStaysBrokenIsReportedAndClosed) {
  ShowScrolledPage();
  std::vector<std::uint8_t> truncated = Document({1, 2, 3});
  truncated.resize(truncated.size() - 20);
  WriteDocument(truncated);
  EXPECT_EQ(session.ReloadIfChanged(TReloadMode::WhileWriting), TReloadResult::Incomplete);
  EXPECT_EQ(session.ReloadIfChanged(TReloadMode::Report), TReloadResult::Failed);
  EXPECT_EQ(platform.Boxes().size(), 1u);
  EXPECT_FALSE(session.DocOpen());
  EXPECT_EQ(session.DocumentName(), DocumentPath());  // kept: a good version is shown again
  EXPECT_EQ(session.PageIndex(), -1);
  EXPECT_TRUE(session.Document().SetAside.SetAsidePkFonts.empty());

  // A file that disappears while shown is noticed the same way.
  ShowScrolledPage();
  platform.Clear();
  ASSERT_EQ(std::remove(DocumentPath().c_str()), 0);
  EXPECT_TRUE(session.FileChanged());
  EXPECT_EQ(session.ReloadIfChanged(TReloadMode::WhileWriting), TReloadResult::Incomplete);
  EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Failed);
  EXPECT_EQ(platform.Boxes().size(), 1u);
}

// TeX stopped by an error leaves a broken file: the document closes with one
// box and the name stays. Each later version is read once and quietly until
// one reads well; it is shown where the last good version was.
TEST_F(SessionReloadTest, AfterAFailedReloadTheNextGoodVersionIsShownWhereTheLastWas) {
  ShowScrolledPage();
  std::vector<std::uint8_t> truncated = Document({1, 2, 3});
  truncated.resize(truncated.size() - 20);
  WriteDocument(truncated);
  EXPECT_EQ(session.ReloadIfChanged(TReloadMode::Report), TReloadResult::Failed);
  ASSERT_EQ(platform.Boxes().size(), 1u);
  EXPECT_TRUE(session.AwaitingGoodVersion());
  EXPECT_EQ(session.DocumentName(), DocumentPath());
  const std::string firstNotice = session.AwaitingNotice();
  EXPECT_EQ(firstNotice.rfind("doc.dvi could not be read (", 0), 0u) << firstNotice;
  EXPECT_NE(firstNotice.find("; it is read again when it changes"), std::string::npos) << firstNotice;
  EXPECT_EQ(firstNotice.find('\n'), std::string::npos);

  const std::vector<std::uint8_t> badPage = DocumentWithUnreadablePage(2, 2);
  struct Step {
    const char* what;
    std::function<void()> change;
    TReloadMode mode;
    TReloadResult result;
  };
  const Step steps[] = {
      {"the version that failed, looked at again", [] {}, TReloadMode::WhileWriting, TReloadResult::Unchanged},
      {"the name without a file", [&] { std::remove(DocumentPath().c_str()); }, TReloadMode::Report,
       TReloadResult::Unchanged},
      {"a file TeX is still writing", [&] { WriteDocument(std::vector<std::uint8_t>(truncated.begin(), truncated.begin() + 40)); },
       TReloadMode::WhileWriting, TReloadResult::Incomplete},
      {"not a DVI file at all", [&] { WriteDocument({'n', 'o', 't', ' ', 'D', 'V', 'I'}); }, TReloadMode::Report,
       TReloadResult::Failed},
      {"whole, with a page that cannot be read", [&] { WriteDocument(badPage); }, TReloadMode::WhileWriting,
       TReloadResult::Failed},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(session.ReloadIfChanged(step.mode), step.result);
    EXPECT_EQ(session.ReloadIfChanged(step.mode), step.result == TReloadResult::Failed ? TReloadResult::Unchanged
                                                                                         : step.result);
    EXPECT_FALSE(session.DocOpen());
    EXPECT_TRUE(session.AwaitingGoodVersion());
    EXPECT_EQ(platform.Boxes().size(), 1u) << platform.LastBoxText();
    EXPECT_EQ(session.AwaitingNotice().rfind("doc.dvi could not be read", 0), 0u) << session.AwaitingNotice();
  }
  EXPECT_NE(session.AwaitingNotice(), firstNotice);  // it says what failed last

  WriteDocument(Document({1, 2, 3, 4}, {TFontOnPage{"cmr10", {'B', 'A'}}}));
  EXPECT_EQ(session.ReloadIfChanged(TReloadMode::WhileWriting), TReloadResult::Reloaded) << platform.LastBoxText();
  EXPECT_TRUE(session.DocOpen());
  EXPECT_FALSE(session.AwaitingGoodVersion());
  EXPECT_EQ(session.AwaitingNotice(), "");
  EXPECT_EQ(session.PageIndex(), 1);
  EXPECT_EQ(session.Geometry().ScrollX(), 3);
  EXPECT_EQ(session.Geometry().ScrollY(), 4);
  EXPECT_EQ(session.Document().File.PageCount, 4);
  EXPECT_FALSE(session.FileChanged());
  EXPECT_EQ(platform.Boxes().size(), 1u);

  // A good version without the page: its first page. Closing the document
  // ends the waiting.
  WriteDocument(truncated);
  EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Failed);
  WriteDocument(Document({1}));
  EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Reloaded);
  EXPECT_EQ(session.PageIndex(), 0);
  WriteDocument(truncated);
  EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Failed);
  session.UnloadDocument();
  EXPECT_FALSE(session.AwaitingGoodVersion());
  WriteDocument(Document({1, 2}));
  EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Unchanged);
  EXPECT_FALSE(session.DocumentName());
}

TEST_F(SessionReloadTest, NothingIsReloadedWhilePrinting) {
  ShowScrolledPage();
  WriteDocument(Document({1, 2, 3}, {TFontOnPage{"cmr10", {'B'}}}));
  for (TPrintMode mode : {TPrintMode::Print, TPrintMode::Preview}) {
    session.SetPrintMode(mode);
    EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Unchanged);
    EXPECT_TRUE(session.FileChanged());
  }
  session.SetPrintMode(TPrintMode::Screen);
  EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Reloaded);
}

// A reload started from inside a reload (a box's nested message loop
// delivering a focus change) does nothing.
TEST_F(SessionReloadTest, AReloadInsideAReloadDoesNothing) {
  ShowScrolledPage();
  // B was never loaded and its font has gone: the generator is started.
  ASSERT_EQ(std::remove(dir.File("PIXEL/DPI600/cmr10.PK").c_str()), 0);
  WriteDocument(Document({1, 2, 3}, {TFontOnPage{"cmr10", {'A', 'B'}}}));
  std::vector<TReloadResult> nested;
  std::vector<int> nestedLoads;
  platform.SetStartResult(2);
  platform.OnStart([&](const std::vector<std::string>&) {
    nested.push_back(session.ReloadIfChanged());
    nestedLoads.push_back(session.LoadDocument());
  });
  EXPECT_EQ(session.ReloadIfChanged(), TReloadResult::Failed);
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0], TReloadResult::Unchanged);
  EXPECT_EQ(nestedLoads[0], 0);
}

}  // namespace
}  // namespace zerevuviv
