// The scan converter: vertex rules, edges and the even-odd fill, compared as
// ASCII art, and its failures.
#include "fonts/OutlineScan.h"

#include <gtest/gtest.h>

#include <vector>

#include "bitmaps/GlyphTables.h"
#include "support/PkWriter.h"

namespace zerevuviv {
namespace {

using TContour = std::vector<TPixelPoint>;

// Pixel contours handed to the scan converter as the point reader would.
class TContourList : public TOutlinePointSource {
 public:
  TContourList(std::vector<TContour> contours, bool endLastContour = true)
      : contours_(std::move(contours)), endLast_(endLastContour) {}

  int NextPoint(TOutlineStep& step) override {
    while (contour_ < contours_.size()) {
      const TContour& points = contours_[contour_];
      if (point_ < points.size()) {
        step.event = TOutlineEvent::Point;
        step.point = points[point_++];
        return 0;
      }
      ++contour_;
      point_ = 0;
      if (contour_ < contours_.size() || endLast_) {
        step.event = TOutlineEvent::ContourEnd;
        return 0;
      }
    }
    step.event = TOutlineEvent::GlyphEnd;
    return 0;
  }

 private:
  std::vector<TContour> contours_;
  bool endLast_;
  std::size_t contour_ = 0, point_ = 0;
};

struct TScanResult {
  int error = 0;
  GlyphArt art;
};

TScanResult Scan(const std::vector<TContour>& contours, int width, int height, bool endLast = true,
                 std::size_t workArea = 65520) {
  TContourList source(contours, endLast);
  std::vector<std::uint8_t> bitmap(GlyphBytes(width, height), 0xA5);  // cleared by the converter
  std::vector<std::uint8_t> work(workArea);
  TScanResult result;
  result.error = ScanOutline(source, width, height, bitmap.data(), work);
  result.art = ArtFromBitmap(bitmap.data(), width, height);
  return result;
}

TEST(OutlineScanTest, VertexRulesKeepTopsBottomsAndHorizontalRuns) {
  struct Case {
    const char* what;
    std::vector<TContour> contours;
    GlyphArt expected;
  };
  const std::vector<Case> cases = {
      {"a contour of one point draws one pixel",
       {{{3, 2}}},
       {"......", "......", "...*..", "......"}},
      {"an axis-aligned rectangle fills columns 2..5 of rows 2..6",
       {{{2, 2}, {5, 2}, {5, 6}, {2, 6}}},
       {"........", "........", "..****..", "..****..", "..****..", "..****..", "..****..", "........"}},
      {"a point repeated in a row draws as if given once",
       {{{2, 2}, {5, 2}, {5, 2}, {5, 6}, {5, 6}, {2, 6}, {2, 2}}},
       {"........", "........", "..****..", "..****..", "..****..", "..****..", "..****..", "........"}},
      {"a triangle's apex row shows the pixels of both edges near the apex",
       {{{4, 1}, {7, 7}, {1, 7}}},
       {".........", "...***...", "...***...", "..*****..", "..*****..", ".*******.", ".*******.",
        ".*******.", "........."}},
      {"a V-shaped bottom behaves the same way upside down",
       {{{1, 1}, {7, 1}, {4, 7}}},
       {".........", ".*******.", "..*****..", "..*****..", "...***...", "...***...", "....*....",
        "....*....", "........."}},
      {"a hole stays empty inside its edge pixels",
       {{{1, 1}, {8, 1}, {8, 8}, {1, 8}}, {{3, 3}, {3, 6}, {6, 6}, {6, 3}}},
       {"..........", ".********.", ".********.", ".********.", ".***..***.", ".***..***.", ".********.",
        ".********.", ".********.", ".........."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TScanResult result = Scan(c.contours, ArtWidth(c.expected), ArtHeight(c.expected));
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.art, c.expected);
  }
}

TEST(OutlineScanTest, ThinStrokesKeepTheirEdgePixels) {
  // A sliver narrower than a pixel still shows every row it passes.
  const TScanResult result = Scan({{{1, 0}, {2, 0}, {6, 7}, {6, 7}}}, 8, 8);
  EXPECT_EQ(result.error, 0);
  for (std::size_t row = 0; row < 7; ++row) {
    SCOPED_TRACE(row);
    EXPECT_NE(result.art[row].find('*'), std::string::npos);
  }
}

TEST(OutlineScanTest, CrossingListsShareTheWorkArea) {
  // Thin rectangles side by side: two crossings each on the middle rows. A
  // 65520-byte area gives each of 64 rows 511 words: 510 crossings.
  auto bars = [](int count) {
    std::vector<TContour> contours;
    for (int k = 0; k < count; ++k)
      contours.push_back({{2 * k, 1}, {2 * k + 1, 1}, {2 * k + 1, 62}, {2 * k, 62}});
    return contours;
  };
  const TScanResult fits = Scan(bars(255), 512, 64);
  EXPECT_EQ(fits.error, 0);
  EXPECT_EQ(fits.art[30].substr(0, 6), "******");
  EXPECT_EQ(Scan(bars(256), 512, 64).error, outline_error::WorkArea);
  // Fewer bytes than one word per row.
  EXPECT_EQ(Scan({{{1, 1}}}, 4, 4, true, 7).error, outline_error::WorkArea);
}

TEST(OutlineScanTest, DamagedOutlinesFailWithTheirCodes) {
  // The glyph ends inside a contour, after one point and after several.
  EXPECT_EQ(Scan({{{1, 1}}}, 4, 4, false).error, outline_error::Command);
  EXPECT_EQ(Scan({{{1, 1}, {3, 1}, {3, 3}}}, 4, 4, false).error, outline_error::Command);
  EXPECT_EQ(Scan({{{1, 1}}}, 0, 4).error, outline_error::Size);
  // What was drawn before the failure stays.
  const TScanResult partial = Scan({{{0, 0}, {3, 0}, {3, 3}, {0, 3}}, {{1, 1}, {2, 1}}}, 4, 4, false);
  EXPECT_EQ(partial.error, outline_error::Command);
  EXPECT_EQ(partial.art[0], "****");
}

// A point source that fails the way the record decoder does.
class TFailingSource : public TOutlinePointSource {
 public:
  int NextPoint(TOutlineStep& step) override {
    if (given_++ < 2) {
      step.event = TOutlineEvent::Point;
      step.point = TPixelPoint{given_, given_};
      return 0;
    }
    return outline_error::RecordEnd;
  }

 private:
  int given_ = 0;
};

TEST(OutlineScanTest, DecoderErrorsEndTheGlyphAtOnce) {
  TFailingSource source;
  std::vector<std::uint8_t> bitmap(GlyphBytes(4, 4));
  std::vector<std::uint8_t> work(1024);
  EXPECT_EQ(ScanOutline(source, 4, 4, bitmap.data(), work), outline_error::RecordEnd);
}

}  // namespace
}  // namespace zerevuviv
