// makepk with TeX Live's real mktexpk and metafont: the PK files it makes
// are where the viewer looks for them and are PK files of the asked size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "support/DviWriter.h"
#include "support/ProcessRunner.h"
#include "support/TexTools.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

constexpr std::uint32_t TenPoints = 10 * 65536;

// Each font has a design size of 10 pt, so the scale alone sets the magnification: a scale of 12 *
// 65536 gives 1.2.
DviFont Font(std::uint32_t number, const std::string& name, std::uint32_t scale) {
  DviFont font;
  font.number = number;
  font.name = name;
  font.scale = scale;
  font.designSize = TenPoints;
  return font;
}

// The caller must make sure that four bytes exist from `at` on. Each byte is widened before its
// shift, so a high first byte does not run into the sign bit of an int.
std::uint32_t BigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
         bytes[at + 3];
}

// The preamble of a PK file: pre, id 89, the comment, then the design size
// (2^-20 pt) and, after the checksum, the horizontal pixels per point (2^-16).
void ExpectPkPreamble(const std::vector<std::uint8_t>& bytes, int dpi) {
  // The comment's length is in the third byte, so this must hold before bytes[2] is read; an empty
  // vector stops here.
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(bytes[0], 247);
  EXPECT_EQ(bytes[1], 89);
  // The comment starts at byte 3 and its length varies: with 20 bytes of comment the design size
  // is at 23.
  const std::size_t designAt = 3 + bytes[2];
  // Four fields of four bytes follow the comment: design size, checksum, horizontal and vertical
  // pixels per point.
  ASSERT_GE(bytes.size(), designAt + 16);
  EXPECT_EQ(BigEndian(bytes, designAt), 10u << 20);  // every font here is a 10 pt font
  const double pixelsPerPoint = BigEndian(bytes, designAt + 8) / 65536.0;
  // At 600 dpi the field holds about 544093, or 8.3022 pixels per point. One step of 2^-16 is
  // about 0.001 dpi, so the tolerance leaves room for rounding but not for another resolution.
  EXPECT_NEAR(pixelsPerPoint * 72.27, dpi, 0.01);
}

// Each test gets a new temporary directory and so starts without any PK file: what it finds there
// later was made by its own makepk runs.
class MakepkTexLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps gtest from running the test body.
    if (!test::HaveProgram("mktexpk") || !test::HaveProgram("mf")) GTEST_SKIP() << "TeX Live's mktexpk and mf";
    dir_.MakeDir("tmp");
  }

  // Runs makepk with TMPDIR inside the test's directory. The exit code is left to the caller,
  // since one test expects a failure.
  test::ProcessResult Makepk(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {test::BinDir() + "/makepk"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return test::RunProcess(argv, {"TMPDIR=" + dir_.File("tmp")});
  }
  // Must name the same places as PkFile below: makepk puts the dpi for $d, so 720 gives
  // PIXEL/DPI720/.
  std::string Template() const { return dir_.Path() + "/PIXEL/DPI$d/"; }
  std::string PkFile(int dpi, const std::string& name) const {
    return dir_.Path() + "/PIXEL/DPI" + std::to_string(dpi) + "/" + name + ".PK";
  }

  TempDir dir_;
};

TEST_F(MakepkTexLiveTest, MakesEveryFontAtItsDpiAndNothingOnTheSecondRun) {
  // cmr10 at 12 pt is cmr10 magnified 1.2: 720 dpi on a 600 dpi device.
  const std::string dvi = dir_.Write(
      "doc.dvi", MakeDviUsingFonts({Font(0, "cmr10", TenPoints), Font(1, "cmbx10", TenPoints), Font(2, "cmr10", 12 * 65536)}));
  const test::ProcessResult first = Makepk({"-C", "-E", "-Q", "-R600.00x600.00", "-M1000", "-P" + Template(), dvi});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // cmr10 is listed twice because each size is a file of its own, told apart by the dpi directory
  // alone.
  for (const auto& [dpi, name] : std::vector<std::pair<int, std::string>>{{600, "cmr10"}, {600, "cmbx10"}, {720, "cmr10"}}) {
    SCOPED_TRACE(name + " at " + std::to_string(dpi));
    // Also catches a file that lies in the right directory but was drawn at another resolution.
    ExpectPkPreamble(ReadFileBytes(PkFile(dpi, name)), dpi);
  }
  const std::vector<std::uint8_t> made = ReadFileBytes(PkFile(720, "cmr10"));

  // -R, -M and -P repeat the first run's values, because they decide the dpi and directory in
  // which each font is looked for.
  const test::ProcessResult second = Makepk({"-E", "-R600.00x600.00", "-M1000", "-P" + Template(), dvi});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  // The count is of fonts at a size, not of names: cmr10 at 600 and at 720 dpi are two of the
  // three.
  EXPECT_NE(second.out.find("all 3 PK fonts of \"" + dvi + "\" exist (0 made now)"), std::string::npos)
      << second.out;
  // Equal bytes show that the file was left intact; that nothing was made is told by the message
  // above.
  EXPECT_EQ(ReadFileBytes(PkFile(720, "cmr10")), made);
}

TEST_F(MakepkTexLiveTest, TypeOneFontsOfTheMapFilesAreMadeWithPs2pk) {
  if (!test::HaveProgram("ps2pk")) GTEST_SKIP() << "ps2pk";
  // lmodern's T1 font and the 8r base of Times (both 10 pt Type 1 fonts),
  // plain and at 12 pt.
  const std::string dvi = dir_.Write(
      "doc.dvi", MakeDviUsingFonts({Font(0, "ec-lmr10", TenPoints), Font(1, "ptmr8r", TenPoints),
                                             Font(2, "ptmr8r", 12 * 65536)}));
  const test::ProcessResult made = Makepk({"-C", "-E", "-Q", "-R600.00x600.00", "-M1000", "-P" + Template(), dvi});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  for (const auto& [dpi, name] :
       std::vector<std::pair<int, std::string>>{{600, "ec-lmr10"}, {600, "ptmr8r"}, {720, "ptmr8r"}}) {
    SCOPED_TRACE(name + " at " + std::to_string(dpi));
    // The 10 pt design size checked in the preamble holds for the 720 dpi file too: magnifying
    // changes the pixels per point and not the design size.
    ExpectPkPreamble(ReadFileBytes(PkFile(dpi, name)), dpi);
  }
}

// The map files narrow Courier for pcrr8rn (ExtendFont .85): ps2pk, given
// -E by makepk, draws its letters that much narrower than pcrr8r's and as
// high.
TEST_F(MakepkTexLiveTest, AnExtendedTypeOneFontIsDrawnNarrowerByItsFactor) {
  if (!test::HaveProgram("ps2pk") || !test::HaveProgram("pktype")) GTEST_SKIP() << "ps2pk and pktype";
  const std::string dvi = dir_.Write(
      "doc.dvi", MakeDviUsingFonts({Font(0, "pcrr8r", TenPoints), Font(1, "pcrr8rn", TenPoints)}));
  const test::ProcessResult made = Makepk({"-C", "-E", "-Q", "-R600", "-M1000", "-P" + Template(), dvi});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const test::PktypeMetrics plain = test::RunPktypeMetrics(PkFile(600, "pcrr8r"), "pcrr8r", 600);
  const test::PktypeMetrics narrow = test::RunPktypeMetrics(PkFile(600, "pcrr8rn"), "pcrr8rn", 600);
  ASSERT_TRUE(plain.error.empty()) << plain.error;
  ASSERT_TRUE(narrow.error.empty()) << narrow.error;
  using TCharacter = test::PktypeMetrics::Character;
  // Returns a pointer into the metrics passed in, so plain and narrow must outlive it, or null
  // when the font has no such character.
  auto glyph = [](const test::PktypeMetrics& metrics, char code) -> const TCharacter* {
    for (const TCharacter& c : metrics.characters)
      if (c.code == code) return &c;
    return nullptr;
  };
  // Widths are whole pixels, so the sums over seven letters are compared; rounding weighs less
  // there than in one letter's ratio.
  long plainWidth = 0, narrowWidth = 0;
  for (char code : std::string("MWHOmwo")) {
    SCOPED_TRACE(code);
    const TCharacter* p = glyph(plain, code);
    const TCharacter* n = glyph(narrow, code);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(n, nullptr);
    // Narrowing acts on the width alone; one pixel is allowed for rounding.
    EXPECT_NEAR(n->height, p->height, 1);
    plainWidth += p->width;
    narrowWidth += n->width;
  }
  std::printf("pcrr8rn's letters %ld pixels wide, pcrr8r's %ld\n", narrowWidth, plainWidth);
  // Accepts ratios from 0.81 to 0.89, so a font drawn without the narrowing, with a ratio near 1,
  // fails.
  EXPECT_NEAR(double(narrowWidth) / double(plainWidth), 0.85, 0.04);
}

// One font that cannot be made gives exit code 1, yet the other font of the document must still be
// made.
TEST_F(MakepkTexLiveTest, AFontWithoutMetafontSourceIsReported) {
  const std::string dvi = dir_.Write(
      "doc.dvi", MakeDviUsingFonts({Font(0, "cmr10", TenPoints), Font(1, "zzmissing", TenPoints)}));
  const test::ProcessResult result = Makepk({"-C", "-E", "-Q", "-R300", "-M1000", "-P" + Template(), dvi});
  EXPECT_EQ(result.exitCode, 1);
  // zzmissing must follow the heading directly, so a report that lists cmr10 first does not match.
  // Its scale equals its design size, hence the plain 300 dpi.
  EXPECT_NE(result.err.find("makepk: could not make these PK fonts:\n  zzmissing at 300 dpi: mktexpk failed"),
            std::string::npos)
      << result.err;
  ExpectPkPreamble(ReadFileBytes(PkFile(300, "cmr10")), 300);
}

}  // namespace
}  // namespace zerevuviv
