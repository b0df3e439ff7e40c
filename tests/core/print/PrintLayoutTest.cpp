// The printout's arithmetic: scale, centring, the preview's reduction and
// page box, the job title.
#include <gtest/gtest.h>

#include "print/PrintLayout.h"
#include "support/ScriptedPlatform.h"

namespace zerevuviv {
namespace {

// Members are initialised in the order they are declared. The messenger takes platform and
// options, and the document takes options and messenger, so a member moved above one it takes
// would be built from an object that does not exist yet.
struct TLayoutFixture {
  ScriptedPlatform platform;
  TViewerOptions options;
  TMessenger messenger{platform, options};
  TDviDocument document{options, messenger};

  // A page area of width x height font pixels (one DVI unit per 1/100 pixel).
  TLayoutFixture(double resX, double resY, std::uint32_t width, std::uint32_t height) {
    options.ResX = resX;
    options.ResY = resY;
    // Page sizes are stored in DVI units and come back as pixels through this factor: 4000 pixels
    // are kept as 400000 units, and 400000 x 0.01 is 4000 again. The multiplication by 100 below
    // is done in 32 bits, which holds widths and heights up to 42949672 pixels.
    document.File.PixelsPerUnitX = document.File.PixelsPerUnitY = 0.01;
    document.File.MaxWidth = width * 100;
    document.File.MaxHeight = height * 100;
  }
};

struct TGeometryCase {
  const char* what;
  double resX, resY;
  std::uint32_t fontWidth, fontHeight;  // page area, font pixels
  TPrinterCaps caps;
  int previewWidth;
  double scale, factor;
  int pageWidth, pageHeight, offsetX, offsetY, originX, originY;
};

TEST(PrintGeometry, ScaleCentringAndReduction) {
  // First case: 300/600 gives scale 0.5, so 4000 x 6000 font pixels become 2000 x 3000, and the
  // leftovers 400 and 300 are halved into the offsets 200 and 150. With 2401 pixels across, 200.5
  // rounds to 201. A preview 240 wide has factor 240/2400 = 0.1, which turns scale 0.5 into 0.05
  // and origin 200, 150 into 20, 15. In the last case 201 x 0.5 = 100.5 becomes 101. A preview
  // width of 0 means no reduction, so origin and offset agree.
  const TGeometryCase cases[] = {
      {"300-dpi printer, 600-dpi fonts: half the pixels, centred", 600, 600, 4000, 6000, {300, 300, 2400, 3300}, 0,
       0.5, 1, 2000, 3000, 200, 150, 200, 150},
      {"an odd leftover rounds the offset up", 600, 600, 4000, 6000, {300, 300, 2401, 3302}, 0, 0.5, 1, 2000, 3000,
       201, 151, 201, 151},
      {"unequal printer resolutions use the smaller ratio", 600, 600, 4000, 6000, {600, 300, 4800, 3300}, 0, 0.5, 1,
       2000, 3000, 1400, 150, 1400, 150},
      {"unequal font resolutions too", 600, 300, 4000, 3000, {600, 600, 4800, 6600}, 0, 1, 1, 4000, 3000, 400, 1800,
       400, 1800},
      {"a page wider than the paper starts at the left edge", 600, 600, 6000, 2000, {600, 600, 4800, 6600}, 0, 1, 1,
       6000, 2000, 0, 2300, 0, 2300},
      {"a 1200-dpi printer doubles", 600, 600, 1000, 1000, {1200, 1200, 9600, 13200}, 0, 2, 1, 2000, 2000, 3800,
       5600, 3800, 5600},
      {"the preview reduces scale and origin, not the page area", 600, 600, 4000, 6000, {300, 300, 2400, 3300}, 240,
       0.05, 0.1, 2000, 3000, 200, 150, 20, 15},
      {"the preview's origin rounds half up", 600, 600, 4000, 6000, {300, 300, 2402, 3302}, 1201, 0.25, 0.5, 2000,
       3000, 201, 151, 101, 76},
  };
  for (const TGeometryCase& c : cases) {
    SCOPED_TRACE(c.what);
    TLayoutFixture f(c.resX, c.resY, c.fontWidth, c.fontHeight);
    const TPrintGeometry g = PrintGeometry(f.document, c.caps, c.previewWidth);
    EXPECT_DOUBLE_EQ(g.scale, c.scale);
    EXPECT_DOUBLE_EQ(g.factor, c.factor);
    EXPECT_EQ(g.pageWidth, c.pageWidth);
    EXPECT_EQ(g.pageHeight, c.pageHeight);
    EXPECT_EQ(g.offsetX, c.offsetX);
    EXPECT_EQ(g.offsetY, c.offsetY);
    EXPECT_EQ(g.originX, c.originX);
    EXPECT_EQ(g.originY, c.originY);
  }
}

TEST(PrintGeometry, HostilePageSizesStayInSixteenBits) {
  TLayoutFixture f(600, 600, 0, 0);
  // At one pixel per unit and scale 600/600 = 1 this would be 4294967295 pixels, more than an int
  // can hold. The size has to be cut to 32767, and since that is still wider than the paper the
  // offsets are 0.
  f.document.File.MaxWidth = f.document.File.MaxHeight = 0xffffffffu;
  f.document.File.PixelsPerUnitX = f.document.File.PixelsPerUnitY = 1.0;
  const TPrintGeometry g = PrintGeometry(f.document, TPrinterCaps{600, 600, 4800, 6600});
  EXPECT_EQ(g.pageWidth, 32767);
  EXPECT_EQ(g.pageHeight, 32767);
  EXPECT_EQ(g.offsetX, 0);
  EXPECT_EQ(g.offsetY, 0);
  const TPageEdges edges = PageEdges(g);
  // Edges are inclusive, offset + size - 1, so 0 + 32767 - 1 gives 32766.
  EXPECT_EQ(edges.right, 32766);
  EXPECT_EQ(edges.bottom, 32766);
}

TEST(PrintGeometry, PageEdgesAreTheOuterPixelRowsAndColumns) {
  TLayoutFixture f(600, 600, 4000, 6000);
  // The preview width of 240 has no effect on the edges, which stay in printer pixels: 200 + 2000
  // - 1 = 2199 and 150 + 3000 - 1 = 3149.
  const TPageEdges edges = PageEdges(PrintGeometry(f.document, TPrinterCaps{300, 300, 2400, 3300}, 240));
  EXPECT_EQ(edges.left, 200);
  EXPECT_EQ(edges.right, 2199);
  EXPECT_EQ(edges.top, 150);
  EXPECT_EQ(edges.bottom, 3149);
}

TEST(PreviewPageBox, PortraitIsTallLandscapeIsWide) {
  struct TCase {
    const char* what;
    int clientWidth, clientHeight, extentWidth, extentHeight, margin;
    TPixelRect box;
  };
  // Portrait example: the height is 500 - 2 x 20 = 460, the aspect 2400 x 100 / 3400 is cut to 70
  // percent, and 460 x 70 / 100 gives the width 322. Landscape takes the width 600 - 40 = 560 and
  // gets the height 392 the same way. In the tiny window 20 - 30 is negative and becomes 0.
  const TCase cases[] = {
      {"portrait: full height, width from the aspect in whole percent", 600, 500, 2400, 3400, 20, {20, 20, 322, 460}},
      {"landscape: full width, height likewise", 600, 500, 3400, 2400, 20, {20, 20, 560, 392}},
      {"square counts as portrait", 600, 500, 3000, 3000, 10, {10, 10, 480, 480}},
      {"landscape may run past the bottom of a low window", 800, 100, 3400, 2400, 15, {15, 15, 770, 539}},
      {"a window smaller than its margins has an empty box", 20, 20, 2400, 3400, 15, {15, 15, 0, 0}},
      {"no extent, no box", 600, 500, 0, 3400, 15, {15, 15, 0, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TPixelRect box = PreviewPageBox(c.clientWidth, c.clientHeight, c.extentWidth, c.extentHeight, c.margin);
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.top, c.box.top);
    EXPECT_EQ(box.width, c.box.width);
    EXPECT_EQ(box.height, c.box.height);
  }
}

TEST(PrintJobTitle, IsTheFileNameWithoutItsDirectory) {
  // The title starts after the last slash, backslash or colon, so a drive letter without a
  // directory is dropped too, and a name that ends in a separator gives an empty title.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/wang/thesis/paper.dvi", "paper.dvi"},
      {"C:PAPER.DVI", "PAPER.DVI"},
      {"D:\\TEX\\BOOK.DVI", "BOOK.DVI"},
      {"plain.dvi", "plain.dvi"},
      {"dir/", ""},
  };
  for (const auto& [name, title] : cases) EXPECT_EQ(PrintJobTitle(name), title) << name;
}

}  // namespace
}  // namespace zerevuviv
