/*
 * Checks DrawPage by building small display lists, drawing them and comparing the result with
 * values worked out in the tests. A TPageFixture holds the document, options, renderer and
 * platform of one page. A test adds glyphs to it, adds items that refer to them, sets the zoom,
 * and then draws into a TMemoryDevice to read pixels or a TRecordingDevice to read the band
 * copies. Scaled glyph images stay in the document between draws, so a test that changes the zoom
 * on a page already drawn frees them first. The last tests go through PictureLayout and
 * RenderPageToImage, which draw a whole page into an image of their own.
 */
#include "render/PageRenderer.h"
#include "session/ViewGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "PageTestSupport.h"

namespace zerevuviv {
namespace {

using test::GlyphFrom;
using test::GlyphInk;
using test::LevelOf;
using test::TGlyphArt;
using test::TPageFixture;
using test::TRecordingDevice;

const TRgbColor White{255, 255, 255};
const TRgbColor Black{0, 0, 0};

// With ink in every pixel, the edges of what is drawn show the exact position and scaled size of
// the item.
TGlyphArt Solid(int width, int height) {
  return GlyphFrom(width, height, [](int, int) { return true; });
}

// Tests that expect ink use this as well, negated, so that two equally blank images can't pass as
// a match.
bool AllWhite(const TMemoryDevice& image) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (image.Color(x, y) != White) return false;
  return true;
}

// A row takes width * depth bits rounded up to a multiple of 32, and a band takes as many whole
// rows as fit in 65520 bytes, but no more than the height. For 100 pixels at depth 4 that is 52
// bytes and 65520 / 52 = 1260 rows. Zero rows per band is the sign that the rectangle is too wide
// to draw.
TEST(BandGeometry, GivesRowsOfPaddedBytesUpTo65520BytesABand) {
  struct Case {
    std::int64_t width, height;
    int depth;
    std::size_t rowBytes;
    int rowsPerBand;
  };
  const std::vector<Case> cases = {
      {100, 5000, 4, 52, 1260},   // 400 bits padded to 416
      {100, 5000, 1, 16, 4095},
      {100, 300, 4, 52, 300},     // no more rows than the rectangle has
      {131040, 10, 4, 65520, 1},  // exactly one row fits
      {131041, 10, 4, 65524, 0},  // a single row is too wide
      {524160, 10, 1, 65520, 1},
      {524161, 10, 1, 65524, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " pixels at depth " + std::to_string(c.depth));
    const TBandGeometry geometry = BandGeometry(c.width, c.height, c.depth);
    EXPECT_EQ(geometry.rowBytes, c.rowBytes);
    EXPECT_EQ(geometry.rowsPerBand, c.rowsPerBand);
  }
}

// Depth 4 needs both a zoom of at most 0.9 and a device of at least 16 colours; otherwise the band
// has depth 1. A colour count of -1 must act as a large one, while 65536 + 2 must act as 2.
TEST(DrawPage, ChoosesTheSmallerDepthOfDeviceAndZoom) {
  struct Case {
    int numColors;
    double zoom;
    int depth;
  };
  const std::vector<Case> cases = {
      {256, 0.2, 4},  {256, 0.9, 4},   {256, 0.91, 1}, {256, 1.0, 1},  {16, 0.5, 4},
      {15, 0.5, 1},   {2, 0.2, 1},     {-1, 0.2, 4},   {-1, 0.95, 1},  {65536 + 2, 0.2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.numColors) + " colours at zoom " + std::to_string(c.zoom));
    EXPECT_EQ(ChooseBandDepth(c.numColors, c.zoom), c.depth);
    TPageFixture page;
    page.options.Zoom = c.zoom;
    TRecordingDevice device(c.numColors);
    page.Draw(device, {0, 0, 40, 30});
    // A 40 x 30 rectangle fits in one band at either depth, so there must be one copy; the
    // assertion also protects the index below.
    ASSERT_EQ(device.copies.size(), 1u);
    EXPECT_EQ(device.copies[0].depth, c.depth);
    EXPECT_EQ(page.renderer.BandDepth(), c.depth);
  }
}

TEST(DrawPage, SplitsTheRectangleIntoBandsThatMeetWithoutOverlap) {
  struct Case {
    // Divides view coordinates to give device coordinates, with halves rounded up. At 2.0 the top
    // 7 becomes 4 and the second band's top 1267 becomes 634, which is 4 + 630, so the bands still
    // meet without a gap or a shared row.
    double factor;
    std::vector<std::vector<int>> copies;  // x, y, width, height of each band on the device
  };
  // 100 pixels at depth 4: 52-byte rows, 1260 rows a band.
  const std::vector<Case> cases = {
      {1.0, {{5, 7, 100, 1260}, {5, 1267, 100, 1260}, {5, 2527, 100, 480}}},
      {2.0, {{3, 4, 50, 630}, {3, 634, 50, 630}, {3, 1264, 50, 240}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    TPageFixture page;
    TRecordingDevice device;
    page.Draw(device, {5, 7, 105, 3007}, 0, 0, TPrintMode::Print, c.factor);
    ASSERT_EQ(device.copies.size(), c.copies.size());
    for (std::size_t i = 0; i < c.copies.size(); ++i) {
      const TRecordingDevice::TCopy& copy = device.copies[i];
      EXPECT_EQ((std::vector<int>{copy.x, copy.y, copy.width, copy.height}), c.copies[i]) << "band " << i;
      // The band's rows lie at the bottom of the bitmap, all scan lines given.
      EXPECT_EQ((std::vector<int>{copy.srcX, copy.srcY, copy.firstScan, copy.scanCount}),
                (std::vector<int>{0, 0, 0, 1260}));
      EXPECT_EQ(copy.dibWidth, 100);
      // The last band shows just 480 rows, yet its bitmap still has 1260: the size is set by a
      // full band and not by the rows left over.
      EXPECT_EQ(copy.dibHeight, 1260);
    }
  }
}

TEST(DrawPage, DrawsGlyphsAcrossBandEdgesAndClipsThemAtTheRectangle) {
  // Zoom 1 keeps glyphs pixel for pixel at depth 1; 8000-pixel rows make
  // bands of 65 rows.
  TPageFixture page;
  page.options.Zoom = 1.0;
  std::mt19937 random(29);
  struct Placed {
    TGlyphArt art;
    int x, y;
  };
  // Each glyph meets a band edge or a side of the rectangle. The one at y 180 does both, since its
  // rows 180 to 209 cross the band edge at 195 and the bottom at 200.
  const std::vector<Placed> glyphs = {
      {test::RandomGlyph(random, 23, 17, 50), 100, 57},   // over the first band edge (row 65)
      {test::RandomGlyph(random, 9, 40, 60), 3000, 100},  // over the second edge (row 130)
      {test::RandomGlyph(random, 30, 12, 50), -7, 20},    // partly left of the page
      {test::RandomGlyph(random, 30, 12, 50), 7980, 30},  // partly right of it
      {test::RandomGlyph(random, 17, 30, 50), 400, 180},  // partly below it
      {test::RandomGlyph(random, 17, 30, 50), 500, -20},  // partly above it
  };
  for (const Placed& g : glyphs) page.AddGlyph(page.AddPkGlyph(g.art), g.art, g.x, g.y);
  page.Add(TItemType::PageEnd, 0, 0, 0, 0, 0);

  TMemoryDevice image(8000, 200);
  page.Draw(image, {0, 0, 8000, 200});
  // Guards the premise of the positions above: 8000 pixels at depth 1 are 1000 bytes a row, and
  // 65520 / 1000 gives 65 rows. With another band height the glyphs would no longer lie across the
  // edges.
  ASSERT_EQ(BandGeometry(8000, 200, 1).rowsPerBand, 65);

  // The expected page comes straight from the glyph art, without scaling or bands, so a row lost
  // or doubled at a band edge shows up as a difference.
  std::vector<std::uint8_t> expected(8000 * 200, 0);
  for (const Placed& g : glyphs)
    for (int j = 0; j < g.art.height; ++j)
      for (int i = 0; i < g.art.width; ++i) {
        const int x = g.x + i, y = g.y + j;
        if (x >= 0 && y >= 0 && x < 8000 && y < 200 && GlyphInk(g.art, i, j)) expected[std::size_t(y * 8000 + x)] = 1;
      }
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 8000; ++x)
      ASSERT_EQ(image.Color(x, y), expected[std::size_t(y * 8000 + x)] ? Black : White) << x << "," << y;
}

TEST(DrawPage, APaintedRectangleShowsExactlyThatPartOfThePage) {
  TPageFixture page;
  page.options.Zoom = 0.2;
  std::mt19937 random(31);
  // At zoom 0.2 these ranges reach to about view column 3000 and row 200, so the items are spread
  // over the whole image and some stick out at its left and top.
  std::uniform_int_distribution<int> x(-100, 15000), y(-100, 1000);
  for (int i = 0; i < 60; ++i) {
    const TGlyphArt art = test::RandomGlyph(random, 20 + i % 40, 30 + i % 25, 45);
    if (i % 3 == 0)
      page.Add(TItemType::Hanzi, art.width, art.height, x(random), y(random), art.height / 2,
               page.AddCjkGlyph(2 + i % 5, art));
    else
      page.AddGlyph(page.AddPkGlyph(art), art, x(random), y(random), art.height * 2 / 3);
  }
  // The wide rule and the tall, thin one cross many of the rectangles' edges; the tall one, about
  // 180 view rows high, also runs through several bands.
  page.Add(TItemType::Rule, 700, 13, 50, 400, 12);
  page.Add(TItemType::Rule, 3, 900, 2000, 100, 899);

  // 3000 pixels at depth 4 make bands of 43 rows.
  TMemoryDevice whole(3000, 230);
  page.Draw(whole, {0, 0, 3000, 230}, 17, 9);
  // The rectangles start their bands at other rows than the whole page does. The fourth, for
  // example, has band edges at rows 83 and 126, where the whole page has them at 43, 86 and 129,
  // so a pixel that depended on its place in a band would differ.
  const std::vector<TViewRect> rects = {{37, 51, 211, 190}, {0, 0, 1, 1}, {2999, 100, 3000, 230},
                                        {1, 40, 2990, 133}, {500, 0, 501, 230}};
  for (const TViewRect& r : rects) {
    SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top) + " .. " + std::to_string(r.right) + "," +
                 std::to_string(r.bottom));
    TMemoryDevice part(3000, 230);
    page.Draw(part, r, 17, 9);
    for (int py = 0; py < 230; ++py)
      for (int px = 0; px < 3000; ++px) {
        // Right and bottom are exclusive. Pixels outside must keep the white of a new device,
        // which catches any drawing beyond the rectangle.
        const bool inside = px >= r.left && px < r.right && py >= r.top && py < r.bottom;
        ASSERT_EQ(part.Color(px, py), inside ? whole.Color(px, py) : White) << px << "," << py;
      }
  }
}

TEST(DrawPage, ShowsEachCellsShareOfInkAsAGreyLevel) {
  // At zoom 0.2 a 50 x 70 glyph becomes 10 x 14 view pixels of 5 x 5 cells.
  const TGlyphArt art = GlyphFrom(50, 70, [](int x, int y) { return (x * 7 + y * 3) % 11 < x % 6 + y % 4; });
  TPageFixture page;
  page.options.Zoom = 0.2;
  const std::uint32_t ref = page.AddPkGlyph(art);
  page.AddGlyph(ref, art, 100, 200, 69);  // reference row on the bottom row
  TMemoryDevice image(60, 80);
  page.Draw(image, {0, 0, 60, 80}, 3, 5);

  const TScaledImage* scaled = page.document.Fonts.PkGlyphs.glyphs[ref].scaledImage.get();
  ASSERT_NE(scaled, nullptr);
  // Both sides divide evenly at this zoom, 50 / 5 and 70 / 5, so each view pixel stands for one
  // full cell of 25 glyph pixels.
  EXPECT_EQ(scaled->width, 10);
  EXPECT_EQ(scaled->height, 14);
  EXPECT_EQ(scaled->depth, 4);
  // The reference row (font row 269) is placed at ceil(269 * 0.2) + 5 and
  // the image hangs 69 * 14 / 70 = 13 rows above it.
  const int top = 54 + 5 - 13;
  int greys = 0;
  for (int cy = 0; cy < 14; ++cy)
    for (int cx = 0; cx < 10; ++cx) {
      int ink = 0;
      for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) ink += GlyphInk(art, cx * 5 + i, cy * 5 + j);
      // The share of ink is rounded up to the next of 15 levels, so a single inked pixel still
      // shows: 1 of 25 gives 39 / 25 = 1, 10 give 174 / 25 = 6, and 25 give 399 / 25 = 15.
      const int level = (15 * ink + 24) / 25;
      greys += level > 0 && level < 15;
      // The left column is 100 * 0.2 = 20 plus the horizontal origin 3.
      ASSERT_EQ(LevelOf(image.Color(20 + 3 + cx, top + cy)), level) << cx << "," << cy;
    }
  EXPECT_GT(greys, 20) << "the pattern should give intermediate levels";
}

// An item's y plus its base is the font row it stands on. That row is scaled first and the image
// is hung from it; scaling the top edges instead would let rounding put items of different heights
// on different rows.
TEST(DrawPage, ItemsOfOneBaselineShareTheirReferenceRowWhateverTheirHeights) {
  for (double zoom : {0.2, 0.3, 0.45, 0.77, 0.95, 1.0}) {
    SCOPED_TRACE(zoom);
    TPageFixture page;
    page.options.Zoom = zoom;
    // Solid blocks standing on font row 207, their reference row.
    const TGlyphArt low = Solid(10, 10), tall = Solid(10, 23);
    // All four items name row 207: 198 + 9, 185 + 22, 201 + 6, and for the last one 198 + 9 again,
    // because its base of 40 is cut to the last row of a glyph 10 high.
    page.AddGlyph(page.AddPkGlyph(low), low, 100, 198, 9);
    page.AddGlyph(page.AddPkGlyph(tall), tall, 150, 185, 22);
    page.Add(TItemType::Rule, 30, 7, 200, 201, 6);
    // base beyond the height counts as the last row
    page.AddGlyph(page.AddPkGlyph(low), low, 250, 198, 40);
    TMemoryDevice image(300, 300);
    page.Draw(image, {0, 0, 300, 300}, 4, 4);

    std::vector<int> lowestInk;
    for (int fx : {100, 150, 200, 250}) {
      // This is the leftmost column of the item, which a solid block fills at every zoom tested.
      // If nothing is drawn there, lowest stays -1 and can't match the expected row.
      const int vx = int(std::ceil(fx * zoom)) + 4;
      int lowest = -1;
      for (int vy = 0; vy < 300; ++vy)
        if (image.Color(vx, vy) != White) lowest = vy;
      lowestInk.push_back(lowest);
    }
    // The row is rounded up before the origin is added: at zoom 0.3, 207 becomes 62.1, then 63,
    // and with the origin 67.
    const int expected = int(std::ceil(207 * zoom)) + 4;
    EXPECT_EQ(lowestInk, std::vector<int>(4, expected));
  }
}

TEST(DrawPage, RulesFillTheirScaledBoxWithFullInk) {
  TPageFixture page;
  page.options.Zoom = 0.5;
  page.Add(TItemType::Rule, 10, 5, 20, 30, 4);  // 5 x 3 view pixels, reference row at view row 17
  TMemoryDevice image(40, 40);
  page.Draw(image, {0, 0, 40, 40}, 2, 3);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      // The height 2.5 is rounded up to 3. Reference row 34 becomes 17, or 20 with the origin, and
      // the rule reaches from there up to row 18; its left edge is 20 * 0.5 + 2 = 12.
      const bool inRule = x >= 12 && x < 17 && y >= 18 && y < 21;
      ASSERT_EQ(image.Color(x, y), inRule ? Black : White) << x << "," << y;
    }
}

TEST(DrawPage, ARectangleTooWideForOneBandRowShowsTheMessageAndDrawsNothing) {
  struct Case {
    int chinese;
    std::string text, caption;
  };
  const std::vector<Case> cases = {{0, "Error: drawing rectangle too wide!", "Error message"},
                                   {1, "窗口太宽", "错误信息"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TPageFixture page;
    page.options.Chinese = std::int16_t(c.chinese);
    // The zoom matters here, as it selects depth 4, where 131041 pixels need 65524 bytes. At depth
    // 1 the same width would fit.
    page.options.Zoom = 0.2;
    page.Add(TItemType::Rule, 100, 100, 0, 0, 99);
    TRecordingDevice device;
    // Screen mode would normally add the page frame, so the empty frame list below shows that
    // drawing stops before that step too.
    page.Draw(device, {0, 0, 131041, 10}, 0, 0, TPrintMode::Screen);
    ASSERT_EQ(page.platform.Boxes().size(), 1u);
    EXPECT_EQ(page.platform.Boxes()[0].text, c.text);
    EXPECT_EQ(page.platform.Boxes()[0].caption, c.caption);
    EXPECT_EQ(page.platform.Boxes()[0].buttons, TBoxButtons::Ok);
    EXPECT_TRUE(device.copies.empty());
    EXPECT_TRUE(device.frames.empty());
    // The width is refused before a band bitmap is made.
    EXPECT_EQ(page.renderer.BandDib(), nullptr);
  }
}

TEST(DrawPage, ScalesEachGlyphOncePerZoom) {
  TPageFixture page;
  page.options.Zoom = 0.2;
  const TGlyphArt art = Solid(50, 70);
  const std::uint32_t shown = page.AddPkGlyph(art), hidden = page.AddPkGlyph(art);
  page.AddGlyph(shown, art, 10, 10);
  page.AddGlyph(shown, art, 400, 10);
  // Font row 5000 lies at view row 1000, far below the 100 rows drawn. Scaling happens when a
  // glyph is first needed, so this one must stay without a scaled image.
  page.AddGlyph(hidden, art, 10, 5000);  // below every band
  TMemoryDevice image(200, 100);
  std::vector<TPkGlyph>& glyphs = page.document.Fonts.PkGlyphs.glyphs;

  page.Draw(image, {0, 0, 200, 100});
  const TScaledImage* first = glyphs[shown].scaledImage.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(glyphs[hidden].scaledImage, nullptr) << "a glyph outside every band was scaled";

  page.Draw(image, {0, 0, 200, 100});
  EXPECT_EQ(glyphs[shown].scaledImage.get(), first) << "a repaint at the same zoom scaled again";

  // The cached image still has the size for zoom 0.2, 10 x 14. It is dropped before the zoom
  // changes, and the next draw makes one of 25 x 35.
  FreeScaledGlyphs(page.document);
  EXPECT_EQ(glyphs[shown].scaledImage, nullptr);
  page.options.Zoom = 0.5;
  page.Draw(image, {0, 0, 200, 100});
  ASSERT_NE(glyphs[shown].scaledImage, nullptr);
  EXPECT_EQ(glyphs[shown].scaledImage->width, 25);
  EXPECT_EQ(glyphs[shown].scaledImage->height, 35);
}

// The two pages differ only in the item type and in where the glyph is stored, so their pixels
// must be equal. The check that the image isn't blank keeps two empty results from passing.
TEST(DrawPage, DrawsChineseGlyphsLikePkGlyphs) {
  const TGlyphArt art = GlyphFrom(24, 24, [](int x, int y) { return x == y || x == 23 - y; });
  TPageFixture pk, hanzi;
  for (TPageFixture* page : {&pk, &hanzi}) page->options.Zoom = 0.3;
  pk.Add(TItemType::PkChar, 24, 24, 30, 40, 20, pk.AddPkGlyph(art));
  hanzi.Add(TItemType::Hanzi, 24, 24, 30, 40, 20, hanzi.AddCjkGlyph(17, art));
  TMemoryDevice a(40, 40), b(40, 40);
  pk.Draw(a, {0, 0, 40, 40});
  hanzi.Draw(b, {0, 0, 40, 40});
  EXPECT_EQ(a.Pixels(), b.Pixels());
  EXPECT_FALSE(AllWhite(b));
  // The scaled image is kept with the glyph record in its slot, just as a PK glyph keeps its own.
  EXPECT_NE(hanzi.document.Fonts.ZitiSlots[17].glyphs[0].scaledImage, nullptr);
}

TEST(DrawPage, FromZoom091ShowsOnlyBlackAndWhite) {
  TPageFixture page;
  // Above zoom 0.9 the band has depth 1, so a cell partly filled with ink has no grey to show and
  // must come out black or white.
  page.options.Zoom = 0.95;
  std::mt19937 random(37);
  const TGlyphArt art = test::RandomGlyph(random, 40, 40, 50);
  page.AddGlyph(page.AddPkGlyph(art), art, 3, 3);
  TMemoryDevice image(50, 50);
  page.Draw(image, {0, 0, 50, 50});
  bool sawInk = false;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) {
      ASSERT_TRUE(image.Color(x, y) == White || image.Color(x, y) == Black);
      sawInk = sawInk || image.Color(x, y) == Black;
    }
  EXPECT_TRUE(sawInk);
}

TEST(DrawPage, ColoursTheBandWithTheGreyRamp) {
  TPageFixture page;
  page.options.Zoom = 0.2;
  // At gamma 1.0 the ramp is linear: level n has the grey 255 - 17 * n, from paper at 0 to full
  // ink at 15. Setting it here keeps the expected list independent of the default gamma.
  page.options.Gamma = 1.0;
  TRecordingDevice device;
  page.Draw(device, {0, 0, 10, 10});
  ASSERT_NE(page.renderer.BandDib(), nullptr);
  std::vector<int> reds;
  for (TRgbColor c : page.renderer.BandDib()->colors) {
    EXPECT_TRUE(c.red == c.green && c.green == c.blue);
    reds.push_back(c.red);
  }
  EXPECT_EQ(reds, (std::vector<int>{255, 238, 221, 204, 187, 170, 153, 136, 119, 102, 85, 68, 51, 34, 17, 0}));
}

TEST(DrawPage, DrawsTheDottedPageFrameOnlyOnTheScreen) {
  TPageFixture page;
  page.options.Zoom = 0.2;
  page.document.File.MaxWidth = 1000;
  page.document.File.MaxHeight = 2000;
  page.document.File.PixelsPerUnitX = 0.5;
  page.document.File.PixelsPerUnitY = 0.25;
  // The rule's reference row is -100 + 99 = -1, which scales and rounds up to 0 and lands on row
  // 10 with the origin. Its 20 rows therefore reach above the image and cover columns 10 to 29 of
  // the frame's top edge.
  page.Add(TItemType::Rule, 100, 100, 0, -100, 99);  // view rows -9 .. 10: black under the frame's top edge
  TMemoryDevice screen(150, 150), printer(150, 150);
  page.Draw(screen, {0, 0, 150, 150}, 10, 10, TPrintMode::Screen);
  page.Draw(printer, {0, 0, 150, 150}, 10, 10, TPrintMode::Print);

  // R = trunc(1000 * 0.2 * 0.5) + 2 * 10 - 1, B = trunc(2000 * 0.2 * 0.25) + 2 * 10 - 1.
  const int right = 119, bottom = 119;
  EXPECT_EQ(screen.Color(0, 0), (TRgbColor{0, 0, 255}));  // paper ANDed with blue
  EXPECT_EQ(screen.Color(0, 1), White);                   // the gap between dots
  EXPECT_EQ(screen.Color(0, 2), (TRgbColor{0, 0, 255}));
  // The corners are left out, since two edges meet there. Between them, dots and gaps must
  // alternate along both the right and the bottom edge.
  for (int i = 1; i < 118; ++i) {
    const bool dot = screen.Color(right, i) == TRgbColor{0, 0, 255};
    const bool nextDot = screen.Color(right, i + 1) == TRgbColor{0, 0, 255};
    ASSERT_NE(dot, nextDot) << "the right edge is not dotted at row " << i;
    ASSERT_TRUE(dot || screen.Color(right, i) == White);
    ASSERT_EQ(screen.Color(i, bottom) == White, screen.Color(i + 1, bottom) != White);
  }
  // The frame colour is ANDed with what is there, and black AND blue is still black; a plain copy
  // of the dots would leave blue pixels in the rule.
  for (int x = 10; x < 30; ++x) EXPECT_EQ(screen.Color(x, 0), Black) << "ink under the frame stays black";
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 150; ++x) {
      ASSERT_NE(printer.Color(x, y), (TRgbColor{0, 0, 255})) << "a frame was drawn while printing";
      // Away from the four frame lines, the print mode must make no difference to the page.
      if (x != 0 && x != right && y != 0 && y != bottom) {
        ASSERT_EQ(screen.Color(x, y), printer.Color(x, y));
      }
    }
}

// Display lists a damaged or changed file could leave: nothing shows, at any
// zoom, and nothing is read or written outside its bitmap.
TEST(DrawPage, DrawsNothingForItemsThatCannotBeShown) {
  const TGlyphArt art = Solid(20, 20);
  auto build = [&](TPageFixture& page) {
    const std::uint32_t ref = page.AddPkGlyph(art);
    const std::uint32_t hanzi = page.AddCjkGlyph(3, art);
    // The width is zero or negative in every round, so no item here has an area, whatever its
    // height. The second rule swaps the two values to put the bad one in the height.
    for (int w : {0, -1, -32768})
      for (int h : {0, -5, 20}) {
        page.Add(TItemType::Rule, w, h, 10, 10, 0);
        page.Add(TItemType::PkChar, w, h, 10, 10, 0, ref);
        page.Add(TItemType::Rule, h, w, 10, 10, 0);
      }
    page.Add(TItemType::PkChar, 20, 20, 10, 10, 5, 999);                      // no such glyph
    page.Add(TItemType::Hanzi, 20, 20, 10, 10, 5, HanziRef(200, 0));          // no such slot
    // Slot 3 exists and holds one glyph, so only the record index 77 is out of range; the item
    // before it fails already at the slot.
    page.Add(TItemType::Hanzi, 20, 20, 10, 10, 5, HanziRef(3, 77));           // no such record
    page.Add(TItemType::Hanzi, 20, 20, 10, 10, 5, HanziRef(4, 0));            // an empty slot
    page.Add(TItemType::PkChar, 300, 300, 10, 10, 5, ref);                    // bitmap smaller than the item
    page.Add(TItemType::Bitmap, 20, 20, 10, 10, 5, 12345);                    // no such picture name
    page.Add(TItemType::Color, 20, 20, 10, 10, 5, 0xFF0000);
    page.Add(TItemType::Em, 20, 20, 10, 10, 5, 0x01000100);
    page.Add(TItemType(77), 20, 20, 10, 10, 5, ref);                          // an unknown type
    page.document.Fonts.PkGlyphs.glyphs[ref].bitmap.clear();                  // a glyph that never loaded
    page.Add(TItemType::PkChar, 20, 20, 10, 10, 5, ref);
    page.document.Fonts.ZitiSlots[3].glyphs[HanziRefIndex(hanzi)].bitmap.clear();
    page.Add(TItemType::Hanzi, 20, 20, 10, 10, 5, hanzi);
    page.Add(TItemType::PageEnd, 0, 0, 0, 0, 0);
  };
  // The zooms cover both band depths as well as extreme reduction and enlargement, because sizes
  // and positions are rounded differently in each case.
  for (double zoom : {1e-9, 1e-4, 0.05, 0.2, 0.95, 1.0, 3.0}) {
    SCOPED_TRACE(zoom);
    TPageFixture page;
    page.options.Zoom = zoom;
    build(page);
    TMemoryDevice image(64, 64);
    page.Draw(image, {0, 0, 64, 64}, 5, 5);
    EXPECT_TRUE(AllWhite(image));
    // Items that can't be shown are skipped without a message to the user.
    EXPECT_TRUE(page.platform.Boxes().empty());
  }
}

TEST(DrawPage, ItemsFarOutsideThePageDrawNothing) {
  const TGlyphArt art = Solid(300, 300);
  for (double zoom : {0.2, 1.0}) {
    SCOPED_TRACE(zoom);
    TPageFixture page;
    page.options.Zoom = zoom;
    const std::uint32_t ref = page.AddPkGlyph(art);
    // The positions include both ends of the 16-bit range. At 32767 an item's far edge lies beyond
    // that range, and if it wrapped around to a negative number the item could seem to reach into
    // the image.
    for (int x : {-32768, -5000, 32767})
      for (int y : {-32768, -5000, 32767}) {
        page.AddGlyph(ref, art, x, y, 150);
        page.Add(TItemType::Rule, 50, 50, x, y, 49);
      }
    // These two rules miss the image on one axis only. The first spans the image's rows but starts
    // at column 32767; the second spans its columns but starts at row 32767.
    page.Add(TItemType::Rule, 32767, 32767, 32767, 0, 32766);
    page.Add(TItemType::Rule, 32767, 32767, 0, 32767, 0);
    TMemoryDevice image(100, 100);
    page.Draw(image, {0, 0, 100, 100}, 5, 5);
    EXPECT_TRUE(AllWhite(image));
  }
}

TEST(DrawPage, AHugeReductionPutsEveryGlyphAtTheOrigin) {
  std::mt19937 random(41);
  // A zoom of zero or NaN must act like an extreme reduction: everything falls on the origin, and
  // still leaves ink there.
  for (double zoom : {1e-3, 1e-6, 0.0, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(zoom);
    TPageFixture page;
    page.options.Zoom = zoom;
    for (int i = 0; i < 20; ++i) {
      const TGlyphArt art = test::RandomGlyph(random, 1 + i * 37, 1 + i * 23, 50);
      page.AddGlyph(page.AddPkGlyph(art), art, i * 1500 - 9000, i * 1000 - 5000, i * 11);
      page.Add(TItemType::Rule, 32767, 32767, i * 1500, i * 1000, i);
    }
    TMemoryDevice image(100, 100);
    page.Draw(image, {0, 0, 100, 100}, 20, 20);
    // Font positions and sizes stay below 32768, so nothing reaches further
    // from the origin than twice that at the zoom, plus rounding.
    const int reach = zoom > 0 ? 2 * int(std::ceil(32768 * zoom)) + 2 : 2;
    bool inkAtOrigin = false;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        const bool near = std::abs(x - 20) <= reach && std::abs(y - 20) <= reach;
        if (!near) {
          ASSERT_EQ(image.Color(x, y), White) << x << "," << y;
        }
        // The first rule starts at font position (0, 0), so some ink must remain within a pixel of
        // (20, 20) even when its size scales to almost nothing.
        inkAtOrigin = inkAtOrigin || (std::abs(x - 20) <= 1 && std::abs(y - 20) <= 1 && image.Color(x, y) != White);
      }
    EXPECT_TRUE(inkAtOrigin);
  }
}

TEST(DrawPage, AnEnlargementMapsEachRunFromItsFirstToItsLastPixel) {
  // Printing on a device finer than the font resolution enlarges glyphs; at
  // depth 1 a run of 20 pixels reaches from 3 * 0 to 3 * 19 (58 columns),
  // each source row repeated on the 3 rows of its cell.
  TPageFixture page;
  page.options.Zoom = 3.0;
  const TGlyphArt art = Solid(20, 10);
  page.AddGlyph(page.AddPkGlyph(art), art, 5, 5, 9);
  TMemoryDevice image(100, 60);
  page.Draw(image, {0, 0, 100, 60});
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      // The run ends at column 15 + 57 = 72, two short of the 60 columns that three per pixel
      // would give, while the rows fill all 10 * 3 = 30, from 15 to 44.
      const bool inGlyph = x >= 15 && x < 15 + 58 && y >= 15 && y < 45;
      ASSERT_EQ(image.Color(x, y), inGlyph ? Black : White) << x << "," << y;
    }
}

TEST(RenderPageToImage, MakesAnImageOfThePictureSize) {
  TPageFixture page;
  page.options.Zoom = 0.2;
  page.options.BorderX = TLength{1.0, UnitCm};  // 600 / 2.54 font pixels: 47 view pixels
  page.options.BorderY = TLength{30, UnitPx};   // 6 view pixels
  page.document.File.MaxWidth = 10000;
  page.document.File.MaxHeight = 20000;
  page.document.File.PixelsPerUnitX = page.document.File.PixelsPerUnitY = 0.1;
  page.Add(TItemType::Rule, 50, 50, 0, 0, 0);  // 10 x 10 view pixels from the page's top-left corner

  const TPictureLayout layout = PictureLayout(page.document);
  EXPECT_EQ(layout.originX, 47);
  EXPECT_EQ(layout.originY, 6);
  // The border counts on both sides, and the page itself is 10000 * 0.2 * 0.1 = 200 pixels wide.
  EXPECT_EQ(layout.width, 2 * 47 + 200);
  EXPECT_EQ(layout.height, 2 * 6 + 400);

  TImageRequest request;
  // Print mode keeps the dotted page frame out of the image.
  request.printMode = TPrintMode::Print;
  const std::unique_ptr<TMemoryDevice> image = RenderPageToImage(page.document, page.renderer, layout, request);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Width(), 294);
  EXPECT_EQ(image->Height(), 412);
  // The first two pixels are opposite corners of the rule, and the next two lie just beyond its
  // right and left edges, so a shift of one column either way fails.
  EXPECT_EQ(image->Color(47, 6), Black);
  EXPECT_EQ(image->Color(56, 15), Black);
  EXPECT_EQ(image->Color(57, 6), White);
  EXPECT_EQ(image->Color(46, 6), White);
}

TEST(RenderPageToImage, RefusesAPictureTooLargeToHold) {
  TPageFixture page;
  page.options.Zoom = 1.0;
  // The largest 32-bit value gives a width that no signed 32-bit number can hold. The request must
  // end in a null image and one message box, not in a smaller picture from a width that wrapped
  // around.
  page.document.File.MaxWidth = 0xFFFFFFFFu;
  page.document.File.MaxHeight = 100;
  page.document.File.PixelsPerUnitX = page.document.File.PixelsPerUnitY = 1.0;
  EXPECT_EQ(RenderPageToImage(page.document, page.renderer, PictureLayout(page.document)), nullptr);
  ASSERT_EQ(page.platform.Boxes().size(), 1u);
  EXPECT_EQ(page.platform.Boxes()[0].caption, "Error message");
}

}  // namespace
}  // namespace zerevuviv
