// The TFM metrics makepk gives a PK file that ps2pk made: read from TFM
// files (written here, damaged here, and TeX Live's own against tftopl) and
// written into every form of character packet.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "PkMetrics.h"
#include "fonts/TfmMetrics.h"
#include "support/PkWriter.h"
#include "support/ProcessRunner.h"
#include "support/TexTools.h"
#include "support/TfmWriter.h"

namespace zerevuviv {
namespace {

constexpr std::uint32_t Checksum = 0x6A6D9A59;
// A fix_word with 20 fraction bits: 18119392 / 2^20 is about 17.279999, hence the tolerance where
// the points are compared.
constexpr std::int32_t DesignSize = 18119392;  // 17.28 pt

// Codes 0, 65 and 200 give bc 0 and ec 200 with gaps between them, and a width table of four
// entries, the first being the obligatory 0. The whole file has 216 words.
std::vector<std::uint8_t> SampleTfm() {
  return TfmWriter(Checksum, DesignSize).Character(0, 480248).Character('A', 1 << 19).Character(200, 3 << 18).Bytes();
}

// Overwrites four bytes in big-endian order, the byte order of TFM files; `at` must leave room for
// all four.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + std::size_t(k)] = std::uint8_t(value >> (24 - 8 * k));
}

TEST(TfmMetrics, GivesTheChecksumDesignSizeAndTheWidthOfEveryCodeTheFontHas) {
  const std::optional<TTfmMetrics> tfm = ReadTfmMetrics(SampleTfm());
  ASSERT_TRUE(tfm);
  EXPECT_EQ(tfm->checksum, Checksum);
  EXPECT_EQ(tfm->designSize, DesignSize);
  EXPECT_NEAR(tfm->DesignPoints(), 17.28, 1e-5);
  EXPECT_EQ(tfm->widths[0], 480248);
  EXPECT_EQ(tfm->widths['A'], 1 << 19);
  EXPECT_EQ(tfm->widths[200], 3 << 18);
  EXPECT_FALSE(tfm->widths['B']);  // inside bc..ec, width index 0
  EXPECT_FALSE(tfm->widths[201]);  // past ec
}

TEST(TfmMetrics, ADamagedFileGivesNone) {
  // Byte offsets: lf at 0, lh 2, bc 4, ec 6, nw 8; the design size at 28,
  // the first char_info at 32.
  const std::vector<std::pair<const char*, std::function<void(std::vector<std::uint8_t>&)>>> damages = {
      {"empty", [](auto& b) { b.clear(); }},
      {"cut inside the lengths", [](auto& b) { b.resize(20); }},
      {"cut inside the widths", [](auto& b) { b.resize(b.size() - 20); }},
      {"lf disagrees with the lengths", [](auto& b) { b[1] += 1; }},
      {"no room for the design size", [](auto& b) { b[3] = 1; }},
      {"ec above 255", [](auto& b) { b[6] = 1; }},
      {"bc past ec + 1", [](auto& b) { b[5] = 250; }},
      {"design size below 1 pt", [](auto& b) { PutWord(b, 28, (1 << 20) - 1); }},
      {"negative design size", [](auto& b) { PutWord(b, 28, 0x80000000u); }},
      {"width index past the table", [](auto& b) { b[32] = 200; }},
  };
  // Each damage gets a fresh copy. In the sample, setting the high byte of ec turns 200 into 456,
  // bc 250 lies past 200 + 1, and width index 200 lies past a table of four entries. Cutting 20
  // bytes removes the three one-word tables at the end and the last two widths.
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    std::vector<std::uint8_t> bytes = SampleTfm();
    damage(bytes);
    EXPECT_FALSE(ReadTfmMetrics(bytes));
  }
}

TEST(TfmMetrics, TeXLivesFontsReadAsTftoplReadsThem) {
  if (!test::HaveProgram("kpsewhich") || !test::HaveProgram("tftopl")) GTEST_SKIP() << "TeX Live";
  for (const char* name : {"ec-lmr17", "lmmi7", "ptmr8r", "cmr10"}) {
    SCOPED_TRACE(name);
    const test::ProcessResult where = test::RunProcess({"kpsewhich", std::string(name) + ".tfm"});
    // A font that this TeX installation lacks is passed over, not counted as a failure.
    if (where.exitCode != 0) continue;
    std::ifstream file(where.out.substr(0, where.out.find('\n')), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::optional<TTfmMetrics> tfm = ReadTfmMetrics(bytes);
    const test::TfmFacts facts = test::RunTftopl(name);
    ASSERT_TRUE(tfm);
    ASSERT_TRUE(facts.ok);
    EXPECT_EQ(tfm->checksum, facts.checksum);
    EXPECT_NEAR(tfm->DesignPoints(), facts.designSizePoints, 1e-6);
    int codes = 0;
    for (int code = 0; code < 256; ++code) {
      const auto width = facts.widths.find(code);
      // Checks both directions: a code that only one of the two readers knows fails the test.
      ASSERT_EQ(tfm->widths[std::size_t(code)].has_value(), width != facts.widths.end()) << code;
      if (width == facts.widths.end()) continue;
      // Dividing by 2^20 turns the fix_word into design sizes, the unit tftopl prints. Its six
      // decimals are off by at most half a millionth, within the tolerance.
      EXPECT_NEAR(*tfm->widths[std::size_t(code)] / 1048576.0, width->second, 1e-6) << code;
      ++codes;
    }
    // Keeps the loop from passing with next to nothing compared.
    EXPECT_GT(codes, 100);
  }
}

// A PK file of one character in each packet form, between specials, with
// widths and preamble values that the TFM file is to replace.
std::vector<std::uint8_t> SamplePk(std::uint32_t designSize, std::uint32_t checksum, std::int32_t shortWidth,
                                   std::int32_t extendedWidth, std::int32_t longWidth, bool post = true) {
  PkWriter w;
  PkPreamble preamble;
  preamble.designSize = designSize;
  preamble.checksum = checksum;
  // Specials, numeric specials and no-ops stand around the characters, so the code under test has
  // to step over them to find the next packet.
  w.Preamble(preamble).Special("ps2pk options: -X600").NumSpecial(7);
  const std::vector<std::tuple<std::uint32_t, std::int32_t, PkForm>> characters = {
      {0, shortWidth, PkForm::Short}, {'A', extendedWidth, PkForm::ExtendedShort}, {'B', longWidth, PkForm::Long}};
  for (const auto& [code, width, form] : characters) {
    PkCharacter c;
    c.code = code;
    // The raster is the same in every call, so two samples differ just in the metrics given and
    // can be compared byte for byte.
    c.art = {"..**..", ".*..*.", "******", "*....*"};
    c.tfmWidth = width;
    c.dx = 20 << 16;
    c.form = form;
    w.Character(c).NoOp();
  }
  w.Special("fontid=lmr17", 2);
  // Leaving out the postamble lets a test append a command byte of its own.
  if (post) w.Post(false);
  return w.Bytes();
}

TEST(PkMetrics, TheTfmFilesChecksumDesignSizeAndWidthsReplacePs2pksInEveryForm) {
  const TTfmMetrics tfm = *ReadTfmMetrics(SampleTfm());
  std::vector<std::uint8_t> pk = SamplePk(10 << 20, 1533319482, 480000, 1 << 19, 3 << 18);
  // The expected file comes from the same writer with the final values, so equality also shows
  // that rasters, specials and packet forms were left alone.
  ASSERT_TRUE(GiveTfmMetrics(pk, tfm));
  // 'B' is not in the TFM file: it keeps its width.
  EXPECT_EQ(pk, SamplePk(DesignSize, Checksum, 480248, 1 << 19, 3 << 18));

  // A width of 16 design sizes does not fit a short packet's three bytes;
  // a long packet takes it.
  TTfmMetrics wide = tfm;
  // 2^24 is one more than three bytes can hold. The call still succeeds, and the short packet
  // keeps its old 480000.
  wide.widths[0] = wide.widths['B'] = 1 << 24;
  pk = SamplePk(10 << 20, 0, 480000, 1 << 19, 3 << 18);
  ASSERT_TRUE(GiveTfmMetrics(pk, wide));
  EXPECT_EQ(pk, SamplePk(DesignSize, Checksum, 480000, 1 << 19, 1 << 24));
}

TEST(PkMetrics, AFileCutShortOrDamagedIsRefused) {
  const TTfmMetrics tfm = *ReadTfmMetrics(SampleTfm());
  const std::vector<std::uint8_t> whole = SamplePk(10 << 20, 0, 480000, 1 << 19, 3 << 18);
  // Runs from the empty file to one two bytes short; losing just the last byte is not tested.
  for (std::size_t length = 0; length + 1 < whole.size(); ++length) {
    // A copy for each length, because GiveTfmMetrics changes the vector it is given.
    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
    EXPECT_FALSE(GiveTfmMetrics(cut, tfm)) << length;
  }
  std::vector<std::uint8_t> noPk = whole;
  // Byte 1 is the format's id, which is 89 in a PK file.
  noPk[1] = 90;
  EXPECT_FALSE(GiveTfmMetrics(noPk, tfm));
  std::vector<std::uint8_t> undefined = SamplePk(10 << 20, 0, 480000, 1 << 19, 3 << 18, false);
  // With no postamble written, 250 stands where the next command is expected, and PK defines no
  // such command.
  undefined.push_back(250);
  EXPECT_FALSE(GiveTfmMetrics(undefined, tfm));
}

}  // namespace
}  // namespace zerevuviv
