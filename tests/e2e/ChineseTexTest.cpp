// A Chinese document made with the real tools: scripts/make-cctfm writes the
// TFM files with pltotf, cctex converts the UTF-8 source, plain TeX compiles
// it with examples/cctex.tex, and zerevuviv-render (with a font directory of
// outline files made here) reports the fonts and the Chinese characters of
// the page with the slots their zitis choose.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include "bitmaps/GlyphTables.h"
#include "support/DviPixels.h"
#include "support/Json.h"
#include "support/OutlineFontWriter.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TexTools.h"

namespace zerevuviv {
namespace {

using test::JsonValue;

constexpr int Level1FirstCode = 1410;  // row 16, cell 1
constexpr int Level2FirstCode = 5170;  // row 56, cell 1

// One Chinese character of the document, in page order, with the GB2312
// code of the standard's table and the size and ziti in force.
struct ExpectedHanzi {
  const char* character;
  unsigned gb;
  int points;  // design size of the ccfnt font
  int ziti;    // 0 for "@", 1..26 for "A".."Z"
};

// Sizes 10 and 20 pt (\ccnormal, \cclarge); ziti A by a special, K by a
// ccdummy character, C (written c) pushed and popped inside K. The last line
// holds a character for every byte that must be written \char"XX.
const char* const Source = R"(\input cctex.tex
\nopagenumbers \parindent=0pt
\ccnormal\ziti{A}啊亍。中\par
\cclarge\zitichar{K}啊亍，蓠\par
\ccnormal\pushziti\ziti{c}齐摺\popziti 齐\par
堋≤∞∵←↓〓ぁァΑ\par
\bye
)";

const std::vector<ExpectedHanzi> Expected = {
    {"啊", 0xB0A1, 10, 1},  {"亍", 0xD8A1, 10, 1},  {"。", 0xA1A3, 10, 1},  {"中", 0xD6D0, 10, 1},
    {"啊", 0xB0A1, 20, 11}, {"亍", 0xD8A1, 20, 11}, {"，", 0xA3AC, 20, 11}, {"蓠", 0xDDF1, 20, 11},
    {"齐", 0xC6EB, 10, 3},  {"摺", 0xDFA1, 10, 3},  {"齐", 0xC6EB, 10, 11},
    {"堋", 0xDCA1, 10, 11}, {"≤", 0xA1DC, 10, 11},  {"∞", 0xA1DE, 10, 11},  {"∵", 0xA1DF, 10, 11},
    {"←", 0xA1FB, 10, 11},  {"↓", 0xA1FD, 10, 11},  {"〓", 0xA1FE, 10, 11}, {"ぁ", 0xA4A1, 10, 11},
    {"ァ", 0xA5A1, 10, 11}, {"Α", 0xA6A1, 10, 11},
};

// Slot and index of a character: the symbols of every ziti share slot 1,
// ziti z keeps its level-1 characters in slot 2z and level-2 in 2z + 1.
std::pair<int, int> SlotAndCode(unsigned gb, int ziti) {
  const int linear = (int(gb >> 8) - 0xA1) * 94 + (int(gb & 0xFF) - 0xA1);
  if (linear < Level1FirstCode) return {1, linear};
  if (linear < Level2FirstCode) return {2 * ziti, linear - Level1FirstCode};
  return {2 * ziti + 1, linear - Level2FirstCode};
}

class ChineseTexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"tex", "pltotf", "dvitype"})
      if (!test::HaveProgram(program)) GTEST_SKIP() << program << " of TeX Live";
    const std::string tfmDir = dir_.File("texmf/fonts/tfm");
    const test::ProcessResult tfm =
        test::RunProcess({"bash", std::string(ZEREVUVIV_SOURCE_DIR) + "/scripts/make-cctfm", "-d", tfmDir, "10", "20"});
    ASSERT_EQ(tfm.exitCode, 0) << tfm.err;
    // dvitype needs the TFM files too: it places every character by its width.
    if (const char* previous = std::getenv("TFMFONTS")) previousTfmFonts_ = previous;
    setenv("TFMFONTS", (tfmDir + "//:").c_str(), 1);

    const test::ProcessResult converted =
        test::RunProcess({test::BinDir() + "/cctex", "-e", "-o", dir_.File("doc.tex"), dir_.Write("doc.utf8", Source)});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    const test::ProcessResult tex =
        test::RunProcess({"tex", "-interaction=nonstopmode", "-halt-on-error", "doc.tex"},
                         {"TEXINPUTS=.:" + std::string(ZEREVUVIV_SOURCE_DIR) + "/examples//:"}, dir_.Path());
    ASSERT_EQ(tex.exitCode, 0) << tex.out << tex.err;
    dvi_ = dir_.File("doc.dvi");
    fontDir_ = dir_.MakeDir("HZFONTS");
    ASSERT_NO_FATAL_FAILURE(WriteFontDir());
  }

  // Every slot draws from one outline file of filled squares at scale 1, so
  // that each glyph has the size of its nominal cell.
  void WriteFontDir() const {
    const OutlineGlyph square = {OutlineContour{{1, 1}, {LineTo(14, 1), LineTo(14, 14), LineTo(1, 14)}}};
    OutlineFontWriter font(TOutlineKind::KeyIndexed, 16, 16);
    for (int code = 0; code < OutlineMaxCharacters; ++code) font.AddGlyph(code, square);
    ASSERT_TRUE(font.WriteFile(fontDir_ + "/SQUARE.HZ"));
    const std::vector<std::pair<std::string, double>> slots(ZitiSlotCount, {"SQUARE.HZ", 1.0});
    dir_.Write("HZFONTS/ccfonts.def", SlotFontsDefinition(slots));
  }

  void TearDown() override {
    if (previousTfmFonts_)
      setenv("TFMFONTS", previousTfmFonts_->c_str(), 1);
    else
      unsetenv("TFMFONTS");
  }

  // The fonts of the postamble by name, with their DVI numbers.
  std::map<std::string, int> DvitypeFontNumbers() const {
    const test::DvitypeReport report = test::RunDvitype(dvi_);
    EXPECT_TRUE(report.ok);
    std::map<std::string, int> numbers;
    for (const test::DvitypeFont& font : report.fonts) numbers[font.name] = int(font.number);
    return numbers;
  }

  test::ProcessResult Render(const std::string& action) const {
    return test::RunProcess({test::BinDir() + "/zerevuviv-render", "-e", "-I" + fontDir_, action, dvi_},
                            {"ZEREVUVIVOPTS="});
  }

  TempDir dir_;
  std::optional<std::string> previousTfmFonts_;
  std::string dvi_;
  std::string fontDir_;
};

TEST_F(ChineseTexTest, InfoListsBothSizesAndTheDummyFont) {
  const std::map<std::string, int> numbers = DvitypeFontNumbers();
  ASSERT_EQ(numbers.size(), 3u) << "ccfnt10, ccfnt20 and ccdummy, nothing else";
  const test::ProcessResult result = Render("--info");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const JsonValue info = test::ParseJson(result.out);

  EXPECT_TRUE(info["pk_fonts"].items.empty());
  EXPECT_EQ(info["dummy_font"].Int(), numbers.at("ccdummy"));
  const JsonValue& fonts = info["cc_fonts"];
  ASSERT_EQ(fonts.items.size(), 2u);
  // Widest first: width from the design size (N pt in DVI units of 2^-16 pt),
  // height from the checksum (N pt with 20 fraction bits), both at 600 dpi.
  const double pixelsPerUnit = info["pixels_per_unit_x"].number;
  for (const auto& [index, points] : std::vector<std::pair<std::size_t, int>>{{0, 20}, {1, 10}}) {
    SCOPED_TRACE("ccfnt" + std::to_string(points));
    const JsonValue& font = fonts[index];
    EXPECT_EQ(font["number"].Int(), numbers.at("ccfnt" + std::to_string(points)));
    EXPECT_EQ(font["design_size"].Int(), points * 65536);
    EXPECT_EQ(font["width"].Int(), std::lround(points * 65536 * pixelsPerUnit));
    EXPECT_EQ(font["height"].Int(), std::lround(double(points << 20) * 600 / (72.27 * (1 << 20))));
    EXPECT_EQ(font["width"].Int(), std::lround(points * 600 / 72.27));
  }
}

TEST_F(ChineseTexTest, PageHoldsEveryCharacterInTheSlotOfItsZiti) {
  const test::ProcessResult infoRun = Render("--info");
  ASSERT_EQ(infoRun.exitCode, 0) << infoRun.err;
  const JsonValue info = test::ParseJson(infoRun.out);
  const JsonValue& fonts = info["cc_fonts"];
  ASSERT_EQ(fonts.items.size(), 2u);
  const std::map<int, std::size_t> sizeIndexOfPoints = {{20, 0}, {10, 1}};
  const test::DvitypeUnits units = test::RunDvitypeUnits(dvi_);
  ASSERT_TRUE(units.ok);
  const std::uint64_t factor = test::PixelFactor(units.num, units.den, units.mag, 600);
  EXPECT_EQ(std::uint64_t(info["fixed_x"].Int()), factor);

  // The two bytes of every Chinese character where dvitype places them.
  std::vector<test::DvitypeChar> bytes;
  const auto pages = test::RunDvitypeCharacters(dvi_);
  ASSERT_FALSE(pages.empty());
  for (const test::DvitypeChar& c : pages[0])
    if (c.font != info["dummy_font"].Int()) bytes.push_back(c);
  ASSERT_EQ(bytes.size(), 2 * Expected.size());

  const test::ProcessResult page = Render("--dump-page=0");
  ASSERT_EQ(page.exitCode, 0) << page.err;
  std::vector<JsonValue> hanzi;
  std::istringstream lines(page.out);
  std::string line;
  while (std::getline(lines, line)) {
    const JsonValue item = test::ParseJson(line);
    if (item["type"].text == "ItemHanzi") hanzi.push_back(item);
  }
  ASSERT_EQ(hanzi.size(), Expected.size()) << page.out;

  for (std::size_t i = 0; i < Expected.size(); ++i) {
    const ExpectedHanzi& expected = Expected[i];
    SCOPED_TRACE(std::string(expected.character) + " (character " + std::to_string(i) + ")");
    const auto [slot, code] = SlotAndCode(expected.gb, expected.ziti);
    const std::size_t sizeIndex = sizeIndexOfPoints.at(expected.points);
    EXPECT_EQ(hanzi[i]["slot"].Int(), slot);
    EXPECT_EQ(hanzi[i]["code"].Int(), code);
    EXPECT_EQ(hanzi[i]["size_index"].Int(), std::int64_t(sizeIndex));
    // Every slot has scale 1: the cell is the nominal one, the design size
    // wide and (from the checksum) as high, four fifths above the baseline.
    const int cell = test::PointsToPixels(expected.points, 600);
    EXPECT_EQ(hanzi[i]["width"].Int(), cell);
    EXPECT_EQ(hanzi[i]["height"].Int(), cell);
    EXPECT_EQ(hanzi[i]["base"].Int(), (4 * cell + 3) / 5);
    // TeX wrote the GB2312 bytes less 0x80, and placed them by the TFM
    // widths (half the design size each) where the viewer, advancing by the
    // design size per character, places the character too.
    const test::DvitypeChar& first = bytes[2 * i];
    EXPECT_EQ(first.code, int(expected.gb >> 8) - 0x80);
    EXPECT_EQ(bytes[2 * i + 1].code, int(expected.gb & 0xFF) - 0x80);
    EXPECT_EQ(hanzi[i]["x"].Int(), test::PixelOf(first.h, factor));
    EXPECT_EQ(hanzi[i]["y"].Int(), test::PixelOf(first.v, factor) - (4 * cell + 3) / 5);
  }
}

}  // namespace
}  // namespace zerevuviv
