/*
 * Builds page display lists by hand, draws them into memory or recording devices and checks the
 * resulting colours pixel by pixel. Ink and paper colours are themselves items in the list: an ink
 * colour holds for the items after it until the next one, while the paper fills the page. Each
 * test sets the zoom, adds its items in drawing order, closes the list with a page end and only
 * then draws. A page with real colours makes the memory image switch from palette indexes to RGB,
 * and several tests check that switch, including how it shows in PNG files and how clearing undoes
 * it.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "PageTestSupport.h"
#include "dvi/EmSpecial.h"
#include "platform/PngImage.h"
#include "support/PngReader.h"
#include "support/TempDir.h"

namespace zerevuviv::test {
namespace {

const TRgbColor Red{255, 0, 0}, Yellow{255, 255, 0}, Blue{0, 0, 255}, Black{0, 0, 0}, White{255, 255, 255};

// A pattern that leaves many grey levels when shrunk.
TGlyphArt Speckled() {
  // The remainder on the left runs from 0 to 10 and the sum on the right from 0 to 8, so set and
  // clear pixels are finely mixed: at (5, 0) 35 % 11 = 2 is below 5 and the pixel is set, at (1,
  // 0) 7 is not below 1 and it stays clear. At zoom 0.2 the 50 x 70 glyph shrinks to 10 x 14.
  return GlyphFrom(50, 70, [](int x, int y) { return (x * 7 + y * 3) % 11 < x % 6 + y % 4; });
}

// The colour travels packed in the item's last field, where glyphs and layers keep their
// reference; size and position are 0.
void AddColour(TPageFixture& page, TItemType type, TRgbColor colour) {
  page.Add(type, 0, 0, 0, 0, 0, PackRgb(colour));
}

void EndPage(TPageFixture& page) { page.Add(TItemType::PageEnd, 0, 0, 0, 0, 0); }

TEST(ColourPage, APageWhoseInkIsBlackOnWhiteTakesTheGreyPathUnchanged) {
  // Zoom 0.2 shrinks the glyph into grey levels, while 1.0 draws it pixel for pixel, so both ways
  // of drawing are compared.
  for (const double zoom : {0.2, 1.0}) {
    SCOPED_TRACE(zoom);
    const TGlyphArt art = Speckled();
    TPageFixture grey, inked;
    for (TPageFixture* page : {&grey, &inked}) {
      page->options.Zoom = zoom;
      page->options.Gamma = 2.5;
      const std::uint32_t ref = page->AddPkGlyph(art);
      if (page == &inked) AddColour(*page, TItemType::Ink, Black);
      page->AddGlyph(ref, art, 10, 10);
      // The paper colour comes after the glyph here. Naming the default colours must not switch
      // the page to RGB, wherever they stand in the list.
      if (page == &inked) AddColour(*page, TItemType::Paper, White);
      EndPage(*page);
    }
    TMemoryDevice a(80, 100), b(80, 100);
    grey.Draw(a, {0, 0, 80, 100});
    inked.Draw(b, {0, 0, 80, 100});
    EXPECT_FALSE(b.IsRgb());
    // Palette and indexes are both compared, since equal indexes under different palettes would
    // show different colours.
    EXPECT_EQ(a.Colors(), b.Colors());
    EXPECT_EQ(a.Pixels(), b.Pixels());
  }
}

// Every grey level of the grey path, blended from a yellow paper to red:
// red stays full, green falls from the paper's 255 as the grey does, blue
// stays 0. Black on white in colour gives the grey path's greys.
TEST(ColourPage, ShrunkGlyphsBlendFromThePaperToTheInkByTheGreyRamp) {
  const TGlyphArt art = Speckled();
  TPageFixture grey, coloured;
  for (TPageFixture* page : {&grey, &coloured}) {
    page->options.Zoom = 0.2;
    page->options.Gamma = 2.5;
    const std::uint32_t ref = page->AddPkGlyph(art);
    if (page == &coloured) {
      AddColour(*page, TItemType::Paper, Yellow);
      AddColour(*page, TItemType::Ink, Red);
    }
    page->AddGlyph(ref, art, 0, 0);
    if (page == &coloured) {
      AddColour(*page, TItemType::Ink, Black);
      // Position 200 at zoom 0.2 lands in column 40, clear of the first glyph in columns 0 to 9.
      // The grey page has only the first glyph, which serves as the reference for both.
      page->AddGlyph(ref, art, 200, 0);
    }
    EndPage(*page);
  }
  TMemoryDevice greyImage(100, 20), colourImage(100, 20);
  grey.Draw(greyImage, {0, 0, 100, 20});
  coloured.Draw(colourImage, {0, 0, 100, 20});
  ASSERT_TRUE(colourImage.IsRgb());
  int levels = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 10; ++x) {
      const TRgbColor g = greyImage.Color(x, y);
      const TRgbColor red = colourImage.Color(x, y), black = colourImage.Color(40 + x, y);
      // A grey of 100 must give (255, 100, 0) for red ink on yellow paper, and (100, 100, 0) for
      // black ink on it.
      EXPECT_EQ(red, (TRgbColor{255, g.red, 0})) << x << "," << y;
      // The black glyph on yellow: red and green fall as the grey, blue stays 0.
      EXPECT_EQ(black, (TRgbColor{g.red, g.red, 0})) << x << "," << y;
      // Counts the pixels strictly between black and white. Without enough of them the comparisons
      // above would cover little more than full ink and bare paper.
      levels += g.red != 0 && g.red != 255;
    }
  EXPECT_GT(levels, 20);
  // The far corner lies outside both glyphs, so it shows that the paper colour fills the whole
  // image.
  EXPECT_EQ(colourImage.Color(99, 19), Yellow);
}

TEST(ColourPage, LaterItemsLieOverEarlierOnesInTheirColours) {
  TPageFixture page;
  page.options.Zoom = 1.0;
  const TGlyphArt bar = GlyphFrom(4, 20, [](int, int) { return true; });
  const std::uint32_t ref = page.AddPkGlyph(bar);
  AddColour(page, TItemType::Ink, Yellow);
  page.Add(TItemType::Rule, 30, 10, 0, 0, 9);      // columns 0..29, rows 0..9
  AddColour(page, TItemType::Ink, Black);
  page.AddGlyph(ref, bar, 10, 0);                  // columns 10..13, rows 0..19
  AddColour(page, TItemType::Ink, Blue);
  page.Add(TItemType::Rule, 2, 2, 12, 4, 1);       // columns 12..13, rows 4..5
  EndPage(page);
  TMemoryDevice image(40, 30);
  page.Draw(image, {0, 0, 40, 30});
  // Pixel (12, 5) is covered by the yellow rule, the black bar and the blue rule in turn, and the
  // last one wins. At (12, 15) only the bar remains, because the yellow rule ends at row 9, and
  // (20, 15) is bare paper.
  const std::map<std::pair<int, int>, TRgbColor> expected = {
      {{5, 5}, Yellow}, {{11, 5}, Black}, {{12, 5}, Blue}, {{13, 4}, Blue}, {{12, 15}, Black},
      {{20, 2}, Yellow}, {{20, 15}, White}, {{35, 5}, White}};
  for (const auto& [at, colour] : expected)
    EXPECT_EQ(image.Color(at.first, at.second), colour) << at.first << "," << at.second;
}

// Rules over several bands, an em: line and a polyline in red, a Chinese
// glyph in blue, and the black ink after them.
TEST(ColourPage, EveryKindOfItemTakesTheColourInForceAcrossBands) {
  TPageFixture page;
  page.options.Zoom = 1.0;
  page.document.File.Mag = 1000;
  const TGlyphArt block = GlyphFrom(6, 6, [](int, int) { return true; });
  const std::uint32_t hanzi = page.AddCjkGlyph(2, block);
  AddColour(page, TItemType::Ink, Red);
  page.Add(TItemType::Rule, 3000, 100, 0, 0, 99);                                 // rows 0..99
  page.Add(TItemType::Em, 0, 0, 100, 200, 0, EmRef(TEmKind::Point, 1));
  page.Add(TItemType::Em, 0, 0, 900, 200, 0, EmRef(TEmKind::Point, 2));
  // For a line the first two numbers name the points it joins, here 1 and 2 placed by the items
  // above; they are not a size as they are for a rule.
  page.Add(TItemType::Em, 1, 2, 2, 2, 0, EmRef(TEmKind::Line, 5 * 256));           // along row 200
  page.Add(TItemType::Em, 0, 0, 100, 250, 0, EmRef(TEmKind::MoveTo, 0));
  page.Add(TItemType::Em, 0, 0, 900, 250, 0, EmRef(TEmKind::LineTo, 0));          // a polyline along row 250
  AddColour(page, TItemType::Ink, Blue);
  page.Add(TItemType::Hanzi, 6, 6, 50, 280, 5, hanzi);
  AddColour(page, TItemType::Ink, Black);
  page.Add(TItemType::Rule, 10, 10, 2000, 280, 9);
  EndPage(page);
  // The image is 3000 pixels wide so that a band cannot hold all 300 rows. The check on the band
  // height below fails if that stops being true, because the test would then no longer cover
  // colours across bands.
  TMemoryDevice image(3000, 300);
  page.Draw(image, {0, 0, 3000, 300});
  ASSERT_GT(page.renderer.BandDib()->height, 0);
  EXPECT_LT(page.renderer.BandDib()->height, 300) << "the page should need several bands";
  EXPECT_EQ(image.Color(0, 0), Red);
  EXPECT_EQ(image.Color(2999, 99), Red);
  EXPECT_EQ(image.Color(500, 200), Red);
  EXPECT_EQ(image.Color(500, 250), Red);
  // Row 230 lies between the line and the polyline, so white here shows that both are thin strokes
  // and nothing is filled between them.
  EXPECT_EQ(image.Color(500, 230), White);
  EXPECT_EQ(image.Color(52, 282), Blue);
  EXPECT_EQ(image.Color(2005, 285), Black);
}

// A layer source with fixed pictures that also notes each reference it is asked for, in order. The
// pointer it returns belongs to the map and stays valid while its entry does, since a std::map
// does not move its elements when others are added. The requested size is ignored, and an unknown
// reference gives null.
class TFixedLayers : public TPageLayers {
 public:
  std::map<std::uint32_t, TRgbaImage> images;
  std::vector<std::uint32_t> asked;
  const TRgbaImage* Find(std::uint32_t ref, int, int) override {
    asked.push_back(ref);
    const auto at = images.find(ref);
    return at == images.end() ? nullptr : &at->second;
  }
};

// Writes four bytes per pixel in the order red, green, blue, alpha, so the pixel array holds w x h
// x 4 bytes.
TRgbaImage Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  TRgbaImage image{w, h, {}};
  for (int i = 0; i < w * h; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, a});
  return image;
}

TEST(ColourPage, LayersLieBetweenTheItemsBeforeAndAfterThem) {
  TPageFixture page;
  page.options.Zoom = 1.0;
  page.Add(TItemType::Rule, 10, 10, 0, 0, 9);              // black, under the layer
  page.Add(TItemType::Layer, 20, 20, 0, 0, 0, 7);          // half-transparent blue over columns 0..19
  AddColour(page, TItemType::Ink, Red);
  page.Add(TItemType::Rule, 4, 4, 8, 8, 3);                // red, over the layer
  page.Add(TItemType::Layer, 10, 10, 25, 0, 0, 8);         // not drawn yet: nothing
  EndPage(page);
  TFixedLayers layers;
  // The picture is half as wide and high as its item, so the renderer has to scale it up.
  // Reference 8 gets no picture and must leave the paper as it is.
  layers.images[7] = Solid(10, 10, 0, 0, 255, 128);        // scaled to 20 x 20
  TDrawParameters parameters;
  parameters.printMode = TPrintMode::Print;
  parameters.rect = {0, 0, 40, 30};
  // The layers reach the renderer only through these parameters, which is why this test calls
  // DrawPage itself. The object must outlive that call.
  parameters.page.layers = &layers;
  TMemoryDevice image(40, 30);
  page.renderer.DrawPage(page.document, image, parameters);
  // Alpha 128 of 255 puts 255 x 128 / 255 = 128 of blue over black. Over white the paper keeps 127
  // parts, so red and green become 127 and blue stays 255.
  EXPECT_EQ(image.Color(2, 2), (TRgbColor{0, 0, 128}));      // black under half blue
  EXPECT_EQ(image.Color(15, 15), (TRgbColor{127, 127, 255}));  // white under half blue
  EXPECT_EQ(image.Color(9, 9), Red);
  EXPECT_EQ(image.Color(30, 5), White);
  // Both layers are asked for exactly once and in list order, the one without a picture included.
  EXPECT_EQ(layers.asked, (std::vector<std::uint32_t>{7, 8}));
}

TEST(ColourPage, ADeviceWithFewColoursGetsTheLuminanceAndAColourOneRedGreenBlue) {
  struct Case {
    int numColors;
    int depth;
  };
  // Devices with 2 or 16 colours get 8-bit grey copies; 256 colours and -1 get 24-bit ones.
  for (const Case c : {Case{2, 8}, Case{16, 8}, Case{256, 24}, Case{-1, 24}}) {
    SCOPED_TRACE(c.numColors);
    TPageFixture page;
    page.options.Zoom = 1.0;
    AddColour(page, TItemType::Ink, Red);
    page.Add(TItemType::Rule, 10, 10, 0, 0, 9);
    EndPage(page);
    TRecordingDevice recorded(c.numColors);
    page.Draw(recorded, {0, 0, 20, 20});
    // Fatal, because the next line reads the first copy and would index an empty vector if nothing
    // had been drawn.
    ASSERT_FALSE(recorded.copies.empty());
    EXPECT_EQ(recorded.copies[0].depth, c.depth);
    TMemoryDevice image(20, 20, c.numColors);
    page.Draw(image, {0, 0, 20, 20});
    // Red has luminance 0.299 x 255 = 76.2, hence the grey 76 on the 8-bit devices.
    EXPECT_EQ(image.Color(5, 5), c.depth == 8 ? (TRgbColor{76, 76, 76}) : Red);
  }
}

TEST(ColourPage, ColourImagesAreWrittenInRgbAndGreyOnesStayGrey) {
  TempDir dir;
  struct Case {
    const char* name;
    TRgbColor ink;
    int colourType;
  };
  // In PNG, colour type 2 is RGB and 0 is greyscale. The ink (128, 128, 128) has equal channels,
  // so it can be stored as grey without loss.
  for (const Case c : {Case{"red", Red, 2}, Case{"grey", TRgbColor{128, 128, 128}, 0}}) {
    SCOPED_TRACE(c.name);
    TPageFixture page;
    page.options.Zoom = 1.0;
    AddColour(page, TItemType::Ink, c.ink);
    page.Add(TItemType::Rule, 10, 10, 3, 4, 9);
    EndPage(page);
    TMemoryDevice image(20, 20);
    // The screen's dotted frame is blue: the grey page goes without it.
    page.Draw(image, {0, 0, 20, 20}, 0, 0, c.colourType == 2 ? TPrintMode::Screen : TPrintMode::Print);
    // Both images are RGB in memory, the grey one too because its ink is not black. The smaller
    // PNG format therefore has to follow from the pixels and not from the image's mode.
    ASSERT_TRUE(image.IsRgb());
    const std::string path = dir.File(std::string(c.name) + ".png");
    std::string error;
    ASSERT_TRUE(WritePng(image, path, error)) << error;
    EXPECT_EQ(PngColourType(path), c.colourType);
    RgbImage read;
    ASSERT_TRUE(ReadPngRgb(path, read));
    ASSERT_EQ(read.width, 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        std::uint8_t p[3];
        read.At(x, y, p);
        // Whichever format was written, reading it back as RGB must return each pixel unchanged.
        EXPECT_EQ((TRgbColor{p[0], p[1], p[2]}), image.Color(x, y)) << x << "," << y;
      }
  }
}

TEST(ColourPage, AMemoryImageInColourComesBackToIndexesWhenCleared) {
  TPageFixture page;
  page.options.Zoom = 1.0;
  AddColour(page, TItemType::Ink, Blue);
  page.Add(TItemType::Rule, 5, 5, 0, 0, 4);
  EndPage(page);
  TMemoryDevice image(10, 10);
  page.Draw(image, {0, 0, 10, 10});
  // Fatal, since clearing proves nothing about the way back to indexes unless the image was in RGB
  // before.
  ASSERT_TRUE(image.IsRgb());
  EXPECT_EQ(image.Color(1, 1), Blue);
  image.Clear();
  EXPECT_FALSE(image.IsRgb());
  EXPECT_EQ(image.Color(1, 1), White);
}

}  // namespace
}  // namespace zerevuviv::test
