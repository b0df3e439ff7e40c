// Glyph names as text, subfont schemes, and TFM parameters: small texts
// written here, and TeX Live's own files where they decide.
#include <gtest/gtest.h>

#include <sstream>

#include "fonts/TfmParameters.h"
#include "support/ProcessRunner.h"
#include "support/TexTools.h"
#include "text/GlyphList.h"
#include "text/SubfontScheme.h"
#include "text/TypeOneEncoding.h"

namespace zerevuviv {
namespace {

TEST(GlyphList, NamesGiveTheirText) {
  TGlyphList list;
  std::istringstream lines(
      "# comment\nA;0041\nadieresis;00E4\nfi;FB01\nf;0066\ni;0069\nSS;0053 0053\nangbracketleft;27E8,2329\n"
      "dotlessj;F6BE\ncompwordmark;200C\nbroken;XYZ\nA;0042\n");
  list.Read(lines);
  // An empty text and no text differ: compwordmark is known and adds nothing, whereas a name
  // without a value has no usable text. The digits after "uni" are read in fours, so uni00410042
  // is 0041 and 0042, "AB". One unknown part, as in f_unknown, leaves the whole name without text,
  // and D800 is a surrogate, not a character.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"A", "A"},                       // the first line of a name counts
      {"adieresis", "\xC3\xA4"},
      {"fi", "fi"},                     // a ligature character gives its letters
      {"f_i", "fi"},                    // a ligature of parts
      {"A.sc", "A"},                    // a variant
      {"SS", "SS"},                     // a sequence
      {"angbracketleft", "\xE2\x9F\xA8"},  // the first of the alternatives
      {"uni4E2D", "\xE4\xB8\xAD"},
      {"uni00410042", "AB"},
      {"u1F600", "\xF0\x9F\x98\x80"},
      {"compwordmark", ""},
      {"dotlessj", std::nullopt},       // private use
      {"broken", std::nullopt},
      {"unknown", std::nullopt},
      {"f_unknown", std::nullopt},
      {"uniD800", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(list.Text(name), text) << name;
}

TEST(SubfontScheme, ItemsRangesPositionsAndContinuedLines) {
  TSubfontScheme scheme;
  // The backslash carries subfont 01 on to the next line. There "10:" sets the position, the range
  // fills 10 to 12, 0x0041 lands on 13, and "200:" jumps ahead for 0x3000.
  std::istringstream lines(
      "# CJK\n"
      "4e 0x4E00_0x4EFF\n"
      "01 10: 0x0100_0x0102 0x0041 \\\n"
      "   200: 0x3000\n"
      "bad 0xZZ\n"
      "big 0x0000_0x0200\n");
  scheme.Read(lines);
  // Without a position the range starts at 0, so 0x2D gives 0x4E00 + 0x2D = 0x4E2D.
  EXPECT_EQ(scheme.Character("4e", 0x2D), U'\u4E2D');
  EXPECT_EQ(scheme.Character("01", 10), char32_t(0x100));
  EXPECT_EQ(scheme.Character("01", 13), U'A');
  EXPECT_EQ(scheme.Character("01", 200), U'\u3000');
  // A position that was not filled gives 0, and so does 256 below, one past the last position of a
  // subfont.
  EXPECT_EQ(scheme.Character("01", 0), char32_t(0));
  EXPECT_FALSE(scheme.Has("bad"));
  // 0x0000 to 0x0200 is 513 characters; the whole subfont is dropped, not cut at 256.
  EXPECT_FALSE(scheme.Has("big")) << "more than 256 characters";
  EXPECT_EQ(scheme.Character("4e", 256), char32_t(0));

  // The suffix is two lowercase hex digits after a "u" that itself follows other letters. So
  // "gbsnu4E" fails by its capital and "u4e" by having nothing in front.
  EXPECT_EQ(UnicodeSubfontSuffix("gbsnu4e"), "4e");
  EXPECT_EQ(UnicodeSubfontSuffix("gkaiu9f"), "9f");
  for (const char* name : {"cmr10", "gbsn00", "gbsnu4E", "u4e", "ccfnt10"}) EXPECT_EQ(UnicodeSubfontSuffix(name), "") << name;
}

TEST(SubfontScheme, TexLiveUnicodeSubfonts) {
  if (test::RunProcess({"kpsewhich", "Unicode.sfd"}).exitCode != 0) GTEST_SKIP() << "TeX Live's Unicode.sfd";
  const TSubfontScheme& scheme = TexLiveUnicodeSubfonts();
  EXPECT_EQ(scheme.Character("4e", 0x2D), U'\u4E2D');
  EXPECT_EQ(scheme.Character("65", 0x87), U'\u6587');
  EXPECT_EQ(scheme.Character("00", 0x41), U'A');
}

TEST(TfmParameters, SpaceAndQuadAsTftoplPrintsThem) {
  for (const char* font : {"cmr10", "cmmi10", "ecrm1000"}) {
    SCOPED_TRACE(font);
    const test::ProcessResult path = test::RunProcess({"kpsewhich", std::string(font) + ".tfm"});
    if (path.exitCode != 0) GTEST_SKIP() << font << ".tfm";
    // kpsewhich ends the path with a newline, which must not become part of the file name.
    const test::ProcessResult pl = test::RunProcess({"tftopl", path.out.substr(0, path.out.find('\n'))});
    ASSERT_EQ(pl.exitCode, 0);
    // Finds "(SPACE R " in the property list and reads the number behind it; the 4 counts the
    // bracket and " R " around the key. A missing key reads as 0.
    auto value = [&](const std::string& key) {
      const std::size_t at = pl.out.find("(" + key + " R ");
      return at == std::string::npos ? 0.0 : std::stod(pl.out.substr(at + key.size() + 4));
    };
    const auto parameters = ReadTfmParameters(path.out.substr(0, path.out.find('\n')));
    ASSERT_TRUE(parameters);
    // TFM dimensions are fixed-point numbers with 20 fractional bits, hence the division by 2^20.
    // The tolerance leaves room for the rounding of the printed decimals.
    EXPECT_NEAR(parameters->space / 1048576.0, value("SPACE"), 2e-6);
    EXPECT_NEAR(parameters->quad / 1048576.0, value("QUAD"), 2e-6);
  }
  // A TFM file opens with twelve 16-bit lengths, 24 bytes, so 23 are too few even for those. In
  // the second input the lengths are all 0xFFFF and cannot fit 100 bytes.
  EXPECT_FALSE(ParseTfmParameters(std::vector<std::uint8_t>(23, 0)));
  EXPECT_FALSE(ParseTfmParameters(std::vector<std::uint8_t>(100, 0xFF)));
}

TEST(TypeOneEncoding, BuiltInEncodingOfTheClearText) {
  // Code 300 lies outside the 256 entries and must not spoil the others. The line for B stands
  // after eexec, where the clear text ends.
  const std::string pfa =
      "%!PS-AdobeFont-1.0: Test\n/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n"
      "dup 65 /A put\ndup 12 /fi put\ndup 300 /big put\nreadonly def\ncurrentfile eexec\ndup 66 /B put\n";
  const auto names = BuiltInEncoding(pfa);
  ASSERT_TRUE(names);
  EXPECT_EQ((*names)[65], "A");
  EXPECT_EQ((*names)[12], "fi");
  EXPECT_EQ((*names)[66], "") << "nothing after eexec";
  // A PFB segment header: the marker 0x80, type 1 for text, then the length with its low byte
  // first. 0x20 is 32, the 31 characters of the encoding line plus the "x". The explicit sizes
  // keep the zero bytes in the string.
  const std::string pfb = std::string("\x80\x01", 2) + std::string("\x20\x00\x00\x00", 4) +
                          "/Encoding StandardEncoding def\n" + "x";
  const auto standard = BuiltInEncoding(pfb);
  ASSERT_TRUE(standard);
  // StandardEncoding has quoteright at 0x27, where ASCII has the straight quote, so this tells the
  // two tables apart.
  EXPECT_EQ((*standard)[0x27], "quoteright");
  EXPECT_EQ((*standard)['a'], "a");
  EXPECT_FALSE(BuiltInEncoding("no encoding here"));
}

}  // namespace
}  // namespace zerevuviv
