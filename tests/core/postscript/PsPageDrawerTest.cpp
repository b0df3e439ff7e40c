// Ghostscript behind the page drawer: what a page's PostScript paints, and
// the sandbox around code that reads or writes where it may not, or never
// ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include "platform/TexFontFinder.h"
#include "postscript/PsPageDrawer.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

TPsPrologueSource DvipsPrologue() {
  TPsPrologueSource source;
  source.resX = source.resY = 300;
  // The order counts: tex.pro creates the dictionary that special.pro then opens.
  for (const char* name : {"tex.pro", "special.pro", "color.pro"}) {
    const std::string path = KpathseaFonts().FindFile(name, TTexFileKind::PsHeader);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::string code;
    char buffer[4096];
    for (std::size_t n; file && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) code.append(buffer, n);
    if (file) std::fclose(file);
    // A header that cannot be opened still adds its piece, with empty code.
    source.pieces.push_back(TPsPiece{name, code});
  }
  return source;
}

TPsFragment Fragment(TPsSpecialKind kind, const std::string& code, int x, int y) {
  TPsFragment fragment;
  fragment.kind = kind;
  fragment.code = code;
  fragment.x = x;
  fragment.y = y;
  // Notices quote this text. The sandbox test looks for the first 10 characters of the code in
  // them, so the cut must not be shorter than that.
  fragment.special = "ps: " + code.substr(0, 20);
  return fragment;
}

// A page of 200 x 100 view pixels at zoom 0.5, the DVI origin at (10, 20).
TPsPageJob Job(std::vector<TPsFragment> fragments, long count0 = 3) {
  TPsPageJob job;
  job.page = 0;
  // TeX's own page number, which notices give: with 7 here they say "page 7" although job.page is
  // 0.
  job.count0 = count0;
  job.geometry = TPsPageGeometry{200, 100, 10, 20, 0.5};
  job.fragments = std::move(fragments);
  // One entry for each fragment, at the same index. The size comes from job.fragments because the
  // parameter has been moved from.
  job.figures.resize(job.fragments.size());
  return job;
}

// 40 x 20 font pixels of red from the current point (the DVI position), in
// the page's own coordinates: y downward.
const char* RedBox = "gsave 1 0 0 setrgbcolor currentpoint translate 0 0 40 20 rectfill grestore";

// Four bytes a pixel, red first and alpha last, with no padding between rows. In a layer 200 wide,
// (70, 55) starts at byte (55 * 200 + 70) * 4 = 44280. The caller keeps x and y inside the layer.
const std::uint8_t* Pixel(const TPsLayer& layer, int x, int y) {
  return layer.pixels.data() + (std::size_t(y) * std::size_t(layer.width) + std::size_t(x)) * 4;
}
// Alpha decides, not colour: the layer is transparent where nothing was drawn, so white paint
// would count as well.
bool Painted(const TPsLayer& layer, int x, int y) { return Pixel(layer, x, y)[3] != 0; }

TPsDrawerSettings Settings(std::chrono::milliseconds time = std::chrono::milliseconds(15000)) {
  TPsDrawerSettings settings;
  settings.pageTime = time;
  return settings;
}

TEST(PsPageDrawer, PaintsWhereTheSpecialStandsAndNothingElse) {
  TPsPageDrawer drawer(Settings());
  drawer.SetPrologue(DvipsPrologue());
  const TPsDrawing drawing = drawer.Draw(Job({Fragment(TPsSpecialKind::Literal, RedBox, 100, 60)}));
  ASSERT_TRUE(drawing.drawn);
  EXPECT_TRUE(drawing.notices.empty());
  ASSERT_EQ(drawing.layers.size(), 1u);
  ASSERT_EQ(drawing.layers[0].width, 200);
  ASSERT_EQ(drawing.layers[0].height, 100);
  // Font pixel (100, 60) is view pixel (10 + 50, 20 + 30); the box is 20 x 10 view pixels.
  EXPECT_TRUE(Painted(drawing.layers[0], 61, 51));
  EXPECT_TRUE(Painted(drawing.layers[0], 78, 58));
  // The box covers columns 60 .. 79 and rows 50 .. 59; these points lie a little to the left,
  // above and to the right, clear of rounding at the edges.
  EXPECT_FALSE(Painted(drawing.layers[0], 58, 51));
  EXPECT_FALSE(Painted(drawing.layers[0], 61, 48));
  EXPECT_FALSE(Painted(drawing.layers[0], 82, 55));
  const std::uint8_t* red = Pixel(drawing.layers[0], 70, 55);
  EXPECT_EQ(red[0], 255);
  EXPECT_EQ(red[1], 0);
  EXPECT_EQ(red[2], 0);
  // The same process draws the next page, at another size.
  TPsPageJob second = Job({Fragment(TPsSpecialKind::Literal, RedBox, 0, 0)});
  second.geometry = TPsPageGeometry{100, 50, 0, 0, 1};
  const TPsDrawing next = drawer.Draw(second);
  ASSERT_TRUE(next.drawn);
  ASSERT_EQ(next.layers[0].width, 100);
  // At zoom 1 with the origin at (0, 0) the box covers columns 0 .. 39 and rows 0 .. 19, so (39,
  // 19) is its last pixel.
  EXPECT_TRUE(Painted(next.layers[0], 39, 19));
  EXPECT_FALSE(Painted(next.layers[0], 41, 21));
}

TEST(PsPageDrawer, SandboxRefusesReadingWritingAndEndlessLoops) {
  TempDir dir;
  const std::string written = dir.File("written-by-postscript");
  struct TCase {
    const char* what;
    std::string code;
    const char* notice;  // in the English text
  } cases[] = {
      {"reads /etc/passwd", "(/etc/passwd) (r) file 100 string readstring pop pop", "failed (invalidfileaccess)"},
      {"writes a file", "(" + written + ") (w) file (x) writestring", "failed (invalidfileaccess)"},
      {"deletes a file", "(" + written + ") deletefile", "failed"},
      {"runs a command", "(%pipe%touch " + written + ") (w) file", "failed"},
      {"loops for ever", "{ } loop", "ran out of its time or memory"},
  };
  // A short limit, since the endless loop uses all of it.
  TPsPageDrawer drawer(Settings(std::chrono::milliseconds(2000)));
  drawer.SetPrologue(DvipsPrologue());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TPsDrawing drawing =
        drawer.Draw(Job({Fragment(TPsSpecialKind::Literal, c.code, 0, 0), Fragment(TPsSpecialKind::Literal, RedBox, 100, 60)}, 7));
    // Exactly one notice: the failing special is reported, and the box after it in the same job is
    // not.
    ASSERT_EQ(drawing.notices.size(), 1u);
    const std::string notice = drawing.notices[0].Text(false);
    EXPECT_NE(notice.find(c.notice), std::string::npos) << notice;
    EXPECT_NE(notice.find("page 7"), std::string::npos) << notice;
    EXPECT_NE(notice.find(c.code.substr(0, 10)), std::string::npos) << notice;
    struct stat info;
    EXPECT_NE(::stat(written.c_str(), &info), 0) << "the special wrote a file";
    // Compared as a string because what is a plain pointer. The loop uses up the page's time, so
    // nothing is asserted about the drawing in that case.
    if (std::string(c.what) != "loops for ever") {
      // The rest of the page is drawn.
      ASSERT_TRUE(drawing.drawn);
      EXPECT_TRUE(Painted(drawing.layers[0], 70, 55));
    }
  }
  // After a page that ran out of time a new process draws the next one.
  const TPsDrawing after = drawer.Draw(Job({Fragment(TPsSpecialKind::Literal, RedBox, 100, 60)}));
  ASSERT_TRUE(after.drawn);
  EXPECT_TRUE(after.notices.empty());
  EXPECT_TRUE(Painted(after.layers[0], 70, 55));
}

TEST(PsPageDrawer, ShowpageAndDeviceChangesInASpecialDoNotDisturbThePage) {
  TPsPageDrawer drawer(Settings());
  drawer.SetPrologue(DvipsPrologue());
  // On a bare interpreter these would put out and clear the page or shrink it to 10 x 10 points.
  // They come before the box, so any effect they had would show in its place or in the layer's
  // size.
  const TPsDrawing drawing = drawer.Draw(Job({Fragment(TPsSpecialKind::Literal, "showpage copypage erasepage", 0, 0),
                                              Fragment(TPsSpecialKind::Literal, "<< /PageSize [10 10] >> setpagedevice", 0, 0),
                                              Fragment(TPsSpecialKind::Literal, RedBox, 100, 60)}));
  ASSERT_TRUE(drawing.drawn);
  // The operators are neutralised rather than refused: a special that uses them is not reported as
  // failed.
  EXPECT_TRUE(drawing.notices.empty());
  EXPECT_EQ(drawing.layers[0].width, 200);
  EXPECT_TRUE(Painted(drawing.layers[0], 70, 55));
  const TPsDrawing next = drawer.Draw(Job({Fragment(TPsSpecialKind::Literal, RedBox, 0, 0)}));
  ASSERT_TRUE(next.drawn);
  // The special stands at the DVI origin, so the box covers view columns 10 .. 29 and rows 20 ..
  // 29.
  EXPECT_TRUE(Painted(next.layers[0], 15, 25));
  EXPECT_FALSE(Painted(next.layers[0], 70, 55));  // nothing of the page before
}

}  // namespace
}  // namespace zerevuviv
