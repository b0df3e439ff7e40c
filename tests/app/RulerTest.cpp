// The ruler XORs its lines into the picture of the client area: the ticks
// land where the millimetres are, and erasing leaves the picture as it was.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "ruler/Ruler.h"

namespace zerevuviv {
namespace {

// A page-like picture: white paper with grey text-like blocks.
QImage PagePicture(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  for (int y = 4; y < height; y += 11) painter.fillRect(7, y, width - 30, 5, QColor(40, 40, 40));
  painter.fillRect(width / 2, 0, 3, height, QColor(128, 128, 128));
  return picture;
}

QRgb Flipped(const QImage& before, const QImage& after, int x, int y) {
  return (before.pixel(x, y) ^ after.pixel(x, y)) & 0xFFFFFF;
}

constexpr QRgb Yellow = 0xFFFF00, Green = 0x00FF00;

TEST(Ruler, TicksLieAtTheMillimetresOf600DpiAtZoomOneFifth) {
  const QImage page = PagePicture(400, 300);
  QImage screen = page;
  TRuler ruler(screen, {0, 0, 400, 300}, 600, 600, 0.2, "caption");
  ruler.Move(200, 150);
  // Upwards, 5, 9, 14, 19 and 24 pixels above the crossing point; the
  // 1-mm ticks reach 2 pixels either side, the 5-mm tick 4, the 10-mm tick
  // (47 pixels) 4 in green.
  struct Tick {
    int offset, halfLength;
    QRgb color;
  };
  for (const Tick& tick : {Tick{5, 2, Yellow}, Tick{9, 2, Yellow}, Tick{14, 2, Yellow}, Tick{19, 2, Yellow},
                           Tick{24, 4, Yellow}, Tick{47, 4, Green}}) {
    SCOPED_TRACE(tick.offset);
    for (int sign : {-1, +1}) {
      const int y = 150 + sign * tick.offset;
      EXPECT_EQ(Flipped(page, screen, 200 + tick.halfLength, y), tick.color);
      EXPECT_EQ(Flipped(page, screen, 200 - tick.halfLength, y), tick.color);
      EXPECT_EQ(Flipped(page, screen, 200 + tick.halfLength + 1, y), 0u);
      EXPECT_EQ(Flipped(page, screen, 200 - tick.halfLength - 1, y), 0u);
      // The same ticks on the horizontal scale.
      const int x = 200 + sign * tick.offset;
      EXPECT_EQ(Flipped(page, screen, x, 150 + tick.halfLength), tick.color);
      EXPECT_EQ(Flipped(page, screen, x, 150 - tick.halfLength - 1), 0u);
    }
  }
  // Between ticks only the axis is drawn, in green; no tick at 6 pixels.
  EXPECT_EQ(Flipped(page, screen, 200, 150 - 7), Green);
  EXPECT_EQ(Flipped(page, screen, 201, 150 - 7), 0u);
  EXPECT_EQ(Flipped(page, screen, 202, 150 - 6), 0u);
  // The axes run to the last tick beyond each edge: the whole column and row.
  EXPECT_EQ(Flipped(page, screen, 200, 0), Green);
  EXPECT_EQ(Flipped(page, screen, 200, 299), Green);
  EXPECT_EQ(Flipped(page, screen, 0, 150), Green);
  EXPECT_EQ(Flipped(page, screen, 399, 150), Green);
}

TEST(Ruler, ErasingLeavesThePictureAsItWas) {
  const QImage page = PagePicture(300, 200);
  QImage screen = page;
  {
    TRuler ruler(screen, {0, 0, 300, 200}, 600, 600, 0.2, "caption");
    ruler.Move(150, 100);
    EXPECT_NE(screen, page);
    ruler.Draw();  // a second drawing at the same place erases it
    EXPECT_EQ(screen, page);
    ruler.Draw();
    for (const QPoint& p : {QPoint(10, 10), QPoint(299, 199), QPoint(-30, 50), QPoint(160, 100), QPoint(160, 100)}) {
      ruler.Move(p.x(), p.y());
      const QImage shown = screen;
      ruler.Draw();
      EXPECT_EQ(screen, page) << p.x() << "," << p.y();
      ruler.Draw();
      EXPECT_EQ(screen, shown);
    }
    EXPECT_EQ(ruler.SavedCaption(), "caption");
  }
  EXPECT_EQ(screen, page);  // the ruler erases itself when it goes
}

TEST(Ruler, LinesAreClippedToTheSurface) {
  QImage screen(20, 10, QImage::Format_RGB32);
  screen.fill(Qt::white);
  const QImage page = screen;
  XorRulerLine(screen, {-5, 3, 30, 3, TRulerPen::TenMm});   // across the whole width
  XorRulerLine(screen, {7, -100, 7, 100, TRulerPen::FiveMm});  // down the whole height
  XorRulerLine(screen, {-9, -9, -3, -9, TRulerPen::Default});  // outside: nothing
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      QRgb expected = 0;
      if (y == 3) expected ^= Green;
      if (x == 7) expected ^= Yellow;
      EXPECT_EQ(Flipped(page, screen, x, y), expected) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace zerevuviv
