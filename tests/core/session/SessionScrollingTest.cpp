// The wheel and its page turns at the edges, the zoom about a point, the
// hand's drag, the fit modes that follow the window and the status texts.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "session/PageNavigation.h"

namespace zerevuviv {
namespace {

constexpr int Notch = 120;

class SessionScrollingTest : public SessionFixture {
 protected:
  void LoadPages(int pages, double zoom = 1) {
    std::vector<std::int32_t> count0;
    for (int p = 1; p <= pages; ++p) count0.push_back(p);
    ASSERT_EQ(Load(Document(count0)), 0) << platform.LastBoxText();
    session.SetZoom(zoom);
  }
  const TViewGeometry& G() const { return session.Geometry(); }
};

TEST_F(SessionScrollingTest, TheWheelScrollsAndTurnsThePageOnlyBeyondItsEdges) {
  LoadPages(3);
  ASSERT_GT(G().RangeY(), 4);
  // A notch is an eighth of the client height, in whole units.
  const int perNotch = std::max(1, 600 / 8 / G().UnitY());
  session.Wheel(-Notch);
  EXPECT_EQ(G().ScrollY(), perNotch);
  // Half notches add up.
  session.ScrollTo(0, 0);
  session.Wheel(-Notch / 2);
  session.Wheel(-Notch / 2);
  EXPECT_EQ(G().ScrollY(), perNotch);
  session.Wheel(Notch);
  EXPECT_EQ(G().ScrollY(), 0);

  // At the top of the first page and the foot of the last one nothing turns.
  session.Wheel(Notch);
  EXPECT_EQ(session.PageIndex(), 0);
  // Down to the foot of page 1: a turn there starts page 2 at its top.
  session.ScrollTo(3, G().RangeY() - 1);
  session.Wheel(-5 * Notch);
  EXPECT_EQ(session.PageIndex(), 0) << "the turn that reaches the foot does not go on";
  EXPECT_EQ(G().ScrollY(), G().RangeY());
  session.Wheel(-Notch);
  EXPECT_EQ(session.PageIndex(), 1);
  EXPECT_EQ(G().ScrollY(), 0);
  // Up from the top of page 2: page 1 at its foot.
  session.Wheel(Notch);
  EXPECT_EQ(session.PageIndex(), 0);
  EXPECT_EQ(G().ScrollY(), G().RangeY());
  // Sideways never turns.
  session.ScrollTo(0, G().RangeY());
  session.WheelSideways(-Notch);
  EXPECT_GT(G().ScrollX(), 0);
  EXPECT_EQ(session.PageIndex(), 0);
  EXPECT_FALSE(session.Jumps().CanGoBack()) << "turning pages is no jump";

  session.GoToPage(2);
  session.ScrollTo(0, G().RangeY());
  session.Wheel(-Notch);
  EXPECT_EQ(session.PageIndex(), 2);
}

TEST_F(SessionScrollingTest, ZoomAboutKeepsThePointUnderThePointerAndTheHandDragsByPixels) {
  LoadPages(1, 0.5);
  session.ScrollTo(4, 6);
  const int px = 300, py = 200;
  auto pagePoint = [&](int x, int y) {  // font pixels under client point (x, y)
    return std::pair<double, double>{(G().ScrollPixelsX() + x - G().OriginX()) / session.Zoom(),
                                     (G().ScrollPixelsY() + y - G().OriginY()) / session.Zoom()};
  };
  const auto before = pagePoint(px, py);
  session.WheelZoom(Notch, px, py);
  EXPECT_DOUBLE_EQ(session.Zoom(), 0.5 * ZoomStep);
  const auto after = pagePoint(px, py);
  // Within a scroll unit of the new zoom.
  EXPECT_NEAR(after.first, before.first, G().UnitX() / session.Zoom());
  EXPECT_NEAR(after.second, before.second, G().UnitY() / session.Zoom());
  session.WheelZoom(-2 * Notch, px, py);
  EXPECT_NEAR(session.Zoom(), 0.5 / ZoomStep, 1e-12);

  session.ScrollToPixels(5 * G().UnitX() + G().UnitX() / 2 + 1, 2 * G().UnitY() - 1);
  EXPECT_EQ(G().ScrollX(), 6);
  EXPECT_EQ(G().ScrollY(), 2);
  session.ScrollToPixels(-100, 1 << 30);
  EXPECT_EQ(G().ScrollX(), 0);
  EXPECT_EQ(G().ScrollY(), G().RangeY());
}

TEST_F(SessionScrollingTest, FitModesFollowTheWindowUntilAZoomIsChosen) {
  LoadPages(2, 0.5);
  const TPageExtent page = PageExtentOf(session.Document());
  struct Case {
    TFitMode mode;
    int width, height;
    double zoom;
  };
  const Case cases[] = {
      {TFitMode::Width, 800, 600, FitWidthZoom(page, 800)},
      {TFitMode::Width, 500, 900, FitWidthZoom(page, 500)},
      {TFitMode::Page, 800, 600, FitPageZoom(page, 800, 600)},
      {TFitMode::Page, 500, 300, FitPageZoom(page, 500, 300)},
  };
  for (const Case& c : cases) {
    session.SetFitMode(c.mode);
    session.Resize(c.width, c.height);
    EXPECT_DOUBLE_EQ(session.Zoom(), ClampZoom(c.zoom));
  }
  // The whole page fits: nothing to scroll in either direction.
  session.Resize(700, 500);
  EXPECT_EQ(G().RangeX(), 0);
  EXPECT_EQ(G().RangeY(), 0);
  // Fit width: across nothing to scroll, down the page does.
  session.SetFitMode(TFitMode::Width);
  EXPECT_EQ(G().RangeX(), 0);
  EXPECT_GT(G().RangeY(), 0);
  // Another document is fitted too.
  ASSERT_EQ(session.OpenFile(dir.Write("other.dvi", Document({1}))), 0);
  EXPECT_DOUBLE_EQ(session.Zoom(), ClampZoom(FitWidthZoom(page, 700)));

  for (int chosen = 0; chosen < 3; ++chosen) {
    session.SetFitMode(TFitMode::Page);
    if (chosen == 0) session.ZoomIn();
    if (chosen == 1) session.FitToWindow();  // the one-shot fit
    if (chosen == 2) session.ZoomOneTo(3);
    EXPECT_EQ(session.FitMode(), TFitMode::Fixed);
    const double zoom = session.Zoom();
    session.Resize(400, 1000);
    EXPECT_EQ(session.Zoom(), zoom);
  }
}

TEST_F(SessionScrollingTest, TheStatusNamesThePositionAmongTheShownPagesAndTheZoom) {
  options.OddEven = 1;  // odd pages only: 1, 3, 5 of five
  LoadPages(5, 0.2);
  session.LastPage();
  EXPECT_EQ(session.PageStatus(), "Page 3 of 3");
  EXPECT_EQ(session.ZoomStatus(), "20%");
  EXPECT_EQ(PageOfPagesText(session.Document(), 2, true), "第2页，共3页");
  EXPECT_EQ(PageOfPagesText(session.Document(), 1, false), "") << "a page left out";
  EXPECT_EQ(ZoomPercentText(1.0 / 12), "8.3%");
  EXPECT_EQ(ZoomPercentText(1), "100%");
  session.UnloadDocument();
  EXPECT_EQ(session.PageStatus(), "");
  EXPECT_EQ(session.ZoomStatus(), "");
}

}  // namespace
}  // namespace zerevuviv
