// em: lines and a BMF= picture in a document compiled by the real latex,
// the picture made by bmftool from a PBM image: zerevuviv-render at 600 dpi
// draws each line within half a pixel of where dvitype puts its points and
// as wide as its special says, the 300 dpi picture twice its size, and the
// DBA archive that bmftool packs exactly as the DVI file beside its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "dvi/EmSpecial.h"
#include "support/DviPixels.h"
#include "support/Json.h"
#include "support/PngReader.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TexTools.h"

namespace zerevuviv {
namespace {

using test::JsonValue;

// A horizontal line 2 pt wide between points 1 and 2, then a vertical one
// between points 3 and 4 in the width em:linewidth sets, and the picture.
const char* const Source = R"(\documentclass{article}
\pagestyle{empty}
\begin{document}
\noindent\setlength{\unitlength}{1mm}%
\begin{picture}(120,80)
\put(10,70){\special{em:point 1}}
\put(70,70){\special{em:point 2}}
\put(0,0){\special{em:line 1,2,2pt}}
\put(0,0){\special{em:linewidth 1.2pt}}
\put(100,20){\special{em:point 3}}
\put(100,60){\special{em:point 4}}
\put(0,0){\special{em:line 3,4}}
\put(20,10){\special{BMF=pic.bmf}}
\end{picture}
\end{document}
)";

constexpr double Dpi = 600;
constexpr double PointsPerInch = 72.27;

// 30 x 20 pixels at 300 dpi; the ink (a frame and a diagonal) fills
// columns 3 .. 26 and rows 2 .. 17.
constexpr int PictureWidth = 30, PictureHeight = 20;
constexpr int InkLeft = 3, InkRight = 26, InkTop = 2, InkBottom = 17;

std::string PictureAsPbm() {
  std::ostringstream pbm;
  pbm << "P1\n# frame and diagonal\n" << PictureWidth << " " << PictureHeight << "\n";
  for (int y = 0; y < PictureHeight; ++y) {
    for (int x = 0; x < PictureWidth; ++x) {
      const bool inside = x >= InkLeft && x <= InkRight && y >= InkTop && y <= InkBottom;
      const bool edge = x == InkLeft || x == InkRight || y == InkTop || y == InkBottom || x == y + 5;
      pbm << (inside && edge ? '1' : '0');
    }
    pbm << "\n";
  }
  return pbm.str();
}

// The em: width value of a length in points: 1/256 font pixels.
std::uint32_t WidthValue(double points) {
  return std::uint32_t(points / PointsPerInch * Dpi * 1000 * 256 / 1000 + 0.5);
}


struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool Empty() const { return right < left; }
};

Box InkBox(const test::GreyImage& image, int left, int top, int right, int bottom) {
  Box box;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (image.At(x, y) < 128) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

class SpecialsTexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"latex", "dvitype"})
      if (!test::HaveProgram(program)) GTEST_SKIP() << program << " of TeX Live";
    std::string log;
    dvi_ = test::CompileLatex(dir_.Path(), "lines", Source, &log);
    ASSERT_FALSE(dvi_.empty()) << log;
    const test::ProcessResult picture = test::RunProcess(
        {test::BinDir() + "/bmftool", "-e", "picture", dir_.Write("pic.pbm", PictureAsPbm()), dir_.File("pic.bmf")});
    ASSERT_EQ(picture.exitCode, 0) << picture.err;
    ASSERT_NO_FATAL_FAILURE(WorkOutFactor());
    const std::vector<std::vector<test::DvitypeSpecial>> pages = test::RunDvitypeSpecials(dvi_);
    ASSERT_EQ(pages.size(), 1u);
    for (const test::DvitypeSpecial& special : pages[0]) specials_[special.text] = special;
  }

  test::ProcessResult Render(const std::vector<std::string>& action, const std::string& document,
                             const std::string& workingDir) const {
    std::vector<std::string> argv = {test::BinDir() + "/zerevuviv-render", "-e", "-R600", "-Z1", "-B0px:0px"};
    argv.insert(argv.end(), action.begin(), action.end());
    argv.push_back(document);
    return test::RunProcess(argv, {"ZEREVUVIVOPTS="}, workingDir);
  }

  // Pixels per DVI unit times 2^32 from dvitype's units; the viewer's own
  // factor must be the same.
  void WorkOutFactor() {
    const test::DvitypeUnits units = test::RunDvitypeUnits(dvi_);
    ASSERT_TRUE(units.ok);
    factor_ = test::PixelFactor(units.num, units.den, units.mag, Dpi);
    const test::ProcessResult info = Render({"--info"}, dvi_, dir_.Path());
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const JsonValue report = test::ParseJson(info.out);
    EXPECT_EQ(std::uint64_t(report["fixed_x"].Int()), factor_);
    EXPECT_EQ(std::uint64_t(report["fixed_y"].Int()), factor_);
  }

  // The pixel of the em:point special `text`: at 1:1 the nearest to its
  // exact place (a half rounds up).
  std::pair<int, int> Point(const std::string& text) const {
    const test::DvitypeSpecial& special = specials_.at(text);
    const int x = int(test::PixelOf(special.h, factor_));
    const int y = int(test::PixelOf(special.v, factor_));
    const double perUnit = double(factor_) / 4294967296.0;
    EXPECT_LE(std::fabs(x - special.h * perUnit), 0.5 + 1e-6) << text;
    EXPECT_LE(std::fabs(y - special.v * perUnit), 0.5 + 1e-6) << text;
    return {x, y};
  }

  test::GreyImage RenderPage(const std::string& document, const std::string& workingDir,
                             const std::string& prefix) const {
    const test::ProcessResult result = Render({"--output=" + dir_.File(prefix + "%d.png")}, document, workingDir);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    test::GreyImage image;
    EXPECT_TRUE(test::ReadPngGrey(dir_.File(prefix + "1.png"), image));
    return image;
  }

  TempDir dir_;
  std::string dvi_;
  std::uint64_t factor_ = 0;  // pixels per DVI unit times 2^32, both ways
  std::map<std::string, test::DvitypeSpecial> specials_;
};

// The exact line of a horizontal em:line with square ends covers x1 .. x2
// along it and half its width on either side of the centre line, pixel
// centres at whole coordinates; a vertical one the other way round. Every
// pixel whose centre lies more than half a pixel inside it is ink, every
// pixel whose centre lies more than half a pixel outside it paper.
struct ExpectedLine {
  const char* name;
  const char* first;
  const char* second;
  double widthPoints;
};

TEST_F(SpecialsTexTest, LinesLieWithinHalfAPixelOfTheirGeometry) {
  const test::GreyImage page = RenderPage(dvi_, dir_.Path(), "page-");
  ASSERT_GT(page.width, 0);
  const std::vector<ExpectedLine> lines = {
      {"horizontal, width of its own special", "em:point 1", "em:point 2", 2.0},
      {"vertical, width of em:linewidth", "em:point 3", "em:point 4", 1.2},
  };
  for (const ExpectedLine& line : lines) {
    SCOPED_TRACE(line.name);
    const auto [x1, y1] = Point(line.first);
    const auto [x2, y2] = Point(line.second);
    const bool horizontal = y1 == y2;
    ASSERT_TRUE(horizontal || x1 == x2) << "the document draws axis-parallel lines";
    const double half = WidthValue(line.widthPoints) / 256.0 / 2;
    // The exact line's extent in pixel centres.
    const double left = horizontal ? std::min(x1, x2) : x1 - half;
    const double right = horizontal ? std::max(x1, x2) : x1 + half;
    const double top = horizontal ? y1 - half : std::min(y1, y2);
    const double bottom = horizontal ? y1 + half : std::max(y1, y2);
    long wrong = 0, ink = 0;
    for (int y = int(top) - 20; y <= int(bottom) + 20; ++y) {
      for (int x = int(left) - 20; x <= int(right) + 20; ++x) {
        const bool isInk = page.At(x, y) < 128;
        ink += isInk;
        const bool wellInside = x > left + 0.5 && x < right - 0.5 && y > top + 0.5 && y < bottom - 0.5;
        const bool wellOutside = x < left - 0.5 || x > right + 0.5 || y < top - 0.5 || y > bottom + 0.5;
        if ((wellInside && !isInk) || (wellOutside && isInk)) {
          if (wrong++ < 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << (isInk ? "ink" : "paper");
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(ink, 100);
  }
}

// 300 dpi in a 600 dpi layout: the picture's item is twice its size, its
// bottom-left pixel on the special's position, every picture row drawn
// twice. Across, a run of ink is mapped from its first to its last pixel's
// position (the 1-bit row scaler), so the last ink column may come out one
// pixel wide instead of two.
TEST_F(SpecialsTexTest, PictureAt300DpiIsDrawnTwiceItsSize) {
  const test::GreyImage page = RenderPage(dvi_, dir_.Path(), "page-");
  const test::DvitypeSpecial& special = specials_.at("BMF=pic.bmf");
  const int x = int(test::PixelOf(special.h, factor_));
  const int bottom = int(test::PixelOf(special.v, factor_));
  const int top = bottom - 2 * PictureHeight + 1;
  const Box box = InkBox(page, x - 20, top - 20, x + 2 * PictureWidth + 20, bottom + 20);
  ASSERT_FALSE(box.Empty()) << "no picture near (" << x << ", " << bottom << ")";
  EXPECT_EQ(box.left, x + 2 * InkLeft);
  EXPECT_EQ(box.top, top + 2 * InkTop);
  EXPECT_EQ(box.bottom - box.top + 1, 2 * (InkBottom - InkTop + 1));
  const int across = box.right - box.left + 1;
  EXPECT_TRUE(across == 2 * (InkRight - InkLeft + 1) || across == 2 * (InkRight - InkLeft) + 1) << across;

  const test::ProcessResult dump = Render({"--dump-page=0"}, dvi_, dir_.Path());
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  EXPECT_NE(dump.out.find("\"type\": \"ItemBitmap\", \"x\": " + std::to_string(x) + ", \"y\": " +
                          std::to_string(top) + ", \"width\": " + std::to_string(2 * PictureWidth) +
                          ", \"height\": " + std::to_string(2 * PictureHeight)),
            std::string::npos)
      << dump.out;
}

TEST_F(SpecialsTexTest, PackedArchiveRendersTheSamePixels) {
  const test::GreyImage fromDvi = RenderPage(dvi_, dir_.Path(), "dvi-");
  // The archive alone in a directory of its own: the picture can only come
  // from its member.
  const std::string alone = dir_.MakeDir("alone");
  const test::ProcessResult pack = test::RunProcess(
      {test::BinDir() + "/bmftool", "-e", "pack", dvi_, dir_.File("pic.bmf"), "-o", alone + "/lines.dba"});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  const test::GreyImage fromDba = RenderPage(alone + "/lines.dba", alone, "dba-");
  ASSERT_EQ(fromDba.width, fromDvi.width);
  ASSERT_EQ(fromDba.height, fromDvi.height);
  EXPECT_TRUE(fromDba.grey == fromDvi.grey);
  EXPECT_FALSE(InkBox(fromDba, 0, 0, fromDba.width - 1, fromDba.height - 1).Empty());
}

// The display list: em: items with their kinds and values in page order,
// and the picture by the name of its special.
TEST_F(SpecialsTexTest, DumpShowsEmItemsAndThePictureName) {
  const test::ProcessResult dump = Render({"--dump-page=0"}, dvi_, dir_.Path());
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  std::vector<std::pair<TEmKind, long long>> em;
  std::vector<std::string> pictures;
  std::istringstream lines(dump.out);
  std::string line;
  while (std::getline(lines, line)) {
    const JsonValue item = test::ParseJson(line);
    if (item["type"].text == "ItemEm") em.emplace_back(TEmKind(item["kind"].Int()), item["value"].Int());
    if (item["type"].text == "ItemBitmap") pictures.push_back(item["name"].text);
  }
  const std::vector<std::pair<TEmKind, long long>> expected = {
      {TEmKind::Point, 1}, {TEmKind::Point, 2}, {TEmKind::Line, WidthValue(2.0)},
      {TEmKind::LineWidth, WidthValue(1.2)}, {TEmKind::Point, 3}, {TEmKind::Point, 4},
      {TEmKind::Line, 0}};
  EXPECT_EQ(em, expected);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0], dir_.File("pic.bmf")) << "the bare name completed with the document's directory";
}

}  // namespace
}  // namespace zerevuviv
