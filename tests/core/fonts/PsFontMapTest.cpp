// The map lines of dvips: the font file, the encoding, slant and extension
// that makepk hands ps2pk and the FreeType fonts are drawn with, and the
// lines that must not be passed on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fonts/PsFontMap.h"
#include "platform/TexFontFinder.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

// The defaults let a rejected line give only two values and an accepted one name only the parts it
// has. A part left out is still compared, so it is expected to come back empty.
struct MapLineCase {
  const char* line;
  bool found;
  const char* fontFile = "";
  const char* encodingFile = "";
  const char* slant = "";
  const char* extend = "";
};

// Each line is parsed for the TeX name "font". Slant and extension are compared as text, exactly
// as the line spells them: ".85" stays ".85" and is not turned into "0.85". Words such as exch,
// and numbers in exponent form such as 1e3, make the parser reject the whole line instead of
// dropping just that instruction.
TEST(PsMapLine, GivesTheFontFileEncodingSlantAndExtension) {
  const MapLineCase cases[] = {
      {"font LMRoman17-Regular \" enclmec ReEncodeFont \" <lm-ec.enc <lmr17.pfb", true, "lmr17.pfb", "lm-ec.enc"},
      {"font URWBookmanL-DemiBold \" .167 SlantFont TeXBase1Encoding ReEncodeFont \" <8r.enc <ubkd8a.pfb", true,
       "ubkd8a.pfb", "8r.enc", ".167"},
      {"font NimbusMonL-Regu \" .85 ExtendFont TeXBase1Encoding ReEncodeFont \" <8r.enc <ucrr8a.pfb", true,
       "ucrr8a.pfb", "8r.enc", "", ".85"},
      {"font StandardSymL \" -.2 SlantFont 1.1 ExtendFont \" <usyr.pfb", true, "usyr.pfb", "", "-.2", "1.1"},
      {"font <font.pfb", true, "font.pfb"},                              // no PostScript name
      {"font Font \"enc ReEncodeFont\" <[lm-ec.enc <<font.pfa", true, "font.pfa", "lm-ec.enc"},
      {"font Font < font.pfb", true, "font.pfb"},                        // a blank after "<"
      {"font Font </usr/share/fonts/type1/font.pfb", true, "/usr/share/fonts/type1/font.pfb"},
      {"font CMR10", true},                                              // a TFM name only
      {"font\tFont\t<font.pfb\r", true, "font.pfb"},                    // tabs and a DOS line end
      {"fontx Font <fontx.pfb", false},                                  // another font
      {"% font Font <font.pfb", false},                                  // a comment
      {"", false},
      {"font Font \" .167 SlantFont <font.pfb", false},                 // the quote never ends
      {"font Font <-font.pfb", false},                                   // would read as an option
      {"font Font \" exch SlantFont \" <font.pfb", false},              // PostScript, no number
      {"font Font \" 1e3 ExtendFont \" <font.pfb", false},
  };
  for (const MapLineCase& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<TPsFontEntry> entry = ParsePsMapLine(c.line, "font");
    // A mismatch ends the whole test here, because the checks below read through the optional. A
    // line that was rejected as expected has no parts left to compare.
    ASSERT_EQ(entry.has_value(), c.found);
    if (!entry) continue;
    EXPECT_EQ(entry->fontFile, c.fontFile);
    EXPECT_EQ(entry->encodingFile, c.encodingFile);
    EXPECT_EQ(entry->slant, c.slant);
    EXPECT_EQ(entry->extend, c.extend);
  }
}

// Lines as TeX Live's updmap writes them into psfonts.map.
TEST(PsMapLine, ReadsTexLivesOwnLines) {
  // slant and extend are numbers here, not text. A line without SlantFont must give 0 and one
  // without ExtendFont must give 1, the values that leave the glyph shapes unchanged.
  struct Case {
    const char* line;
    const char* texName;
    const char* psName;
    const char* encodingName;
    double slant, extend;
  };
  const Case cases[] = {
      {"ec-lmr10 LMRoman10-Regular \" enclmec ReEncodeFont \" <lm-ec.enc <lmr10.pfb", "ec-lmr10", "LMRoman10-Regular",
       "enclmec", 0, 1},
      {"lmsy10 LMMathSymbols10-Regular \" enclmmathsy ReEncodeFont \" <lm-mathsy.enc <lmsy10.pfb", "lmsy10",
       "LMMathSymbols10-Regular", "enclmmathsy", 0, 1},
      {"cmmi10 CMMI10 <cmmi10.pfb", "cmmi10", "CMMI10", "", 0, 1},
      {"gbsnu00 gbsnu00 <gbsnu00.pfb", "gbsnu00", "gbsnu00", "", 0, 1},
      {"ptmro8r NimbusRomNo9L-Regu \" .167 SlantFont TeXBase1Encoding ReEncodeFont \" <8r.enc <utmr8a.pfb", "ptmro8r",
       "NimbusRomNo9L-Regu", "TeXBase1Encoding", 0.167, 1},
      {"pcrr8rn NimbusMonL-Regu \" .85 ExtendFont TeXBase1Encoding ReEncodeFont \" <8r.enc <ucrr8a.pfb", "pcrr8rn",
       "NimbusMonL-Regu", "TeXBase1Encoding", 0, 0.85},
      {"x X \" -.2 SlantFont 1.1 ExtendFont \" <x.pfb", "x", "X", "", -0.2, 1.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Called without a font name, the parser accepts a line for whichever font it describes, so
    // the TeX name it found is checked as well.
    const std::optional<TPsFontEntry> entry = ParsePsMapLine(c.line);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->texName, c.texName);
    EXPECT_EQ(entry->psName, c.psName);
    EXPECT_EQ(entry->encodingName, c.encodingName);
    EXPECT_DOUBLE_EQ(entry->SlantValue(), c.slant);
    EXPECT_DOUBLE_EQ(entry->ExtendValue(), c.extend);
  }
  // A leading %, #, * or ; marks a comment, also after blanks, and a blank line gives no entry
  // either.
  for (const char* comment : {"% ec-lmr10 LMRoman10-Regular <lmr10.pfb", "# x <x.pfb", "* x <x.pfb", "; x <x.pfb", "  ",
                              "  % indented"})
    EXPECT_FALSE(ParsePsMapLine(comment)) << comment;
}

// The name lmr10 stands twice, first with old.pfb and then with lmr10.pfb and an encoding; the
// second line must replace the first as a whole. The PostScript name is no key, so looking up
// LMRoman10-Regular finds nothing.
TEST(PsFontMap, KeepsTheLastLineOfANameAndFindsByTexName) {
  std::istringstream lines(
      "% a comment\n"
      "lmr10 LMRoman10-Regular <old.pfb\n"
      "lmr10 LMRoman10-Regular \" enclmrm ReEncodeFont \" <lm-rm.enc <lmr10.pfb\n"
      "lmr1 LMRoman1 \"unterminated <lmr1.pfb\n"
      "lmbx10 LMRoman10-Bold <lmbx10.pfb\n");
  TPsFontMap map;
  map.Read(lines);
  // Find returns nothing for an unknown name, so this has to hold before the result is read
  // through.
  ASSERT_TRUE(map.Find("lmr10"));
  EXPECT_EQ(map.Find("lmr10")->fontFile, "lmr10.pfb");
  EXPECT_EQ(map.Find("lmr10")->encodingFile, "lm-rm.enc");
  // This line comes after the one with the open quote, so it also shows that a line that cannot be
  // parsed is skipped without ending the read.
  EXPECT_EQ(map.Find("lmbx10")->psName, "LMRoman10-Bold");
  EXPECT_FALSE(map.Find("lmr1"));
  EXPECT_FALSE(map.Find("LMRoman10-Regular"));
}

// The map updmap made, found as dvips finds it.
TEST(PsFontMap, TexLivesMapIsFoundThroughKpathsea) {
  // Uses the TeX installation of the machine, not test data, so it depends on the fonts being
  // installed and on updmap having written the map.
  const TPsFontMap map = ReadTexLiveFontMap(KpathseaFonts());
  const TPsFontEntry* lm = map.Find("ec-lmr10");
  ASSERT_TRUE(lm) << "psfonts.map has no line for ec-lmr10 (lmodern is installed by scripts/setup)";
  EXPECT_EQ(lm->psName, "LMRoman10-Regular");
  EXPECT_EQ(lm->fontFile, "lmr10.pfb");
  EXPECT_EQ(lm->encodingFile, "lm-ec.enc");
  // The names in the map are bare file names. They are of use only if the finder can turn each
  // into a path when asked for the matching kind of file.
  EXPECT_FALSE(KpathseaFonts().FindFile(lm->fontFile, TTexFileKind::TypeOne).empty());
  EXPECT_FALSE(KpathseaFonts().FindFile(lm->encodingFile, TTexFileKind::Encoding).empty());
  EXPECT_FALSE(KpathseaFonts().FindFile("cmr10.mf", TTexFileKind::MetafontSource).empty());
  // lmr10 was found above as a Type 1 font, but that must not answer a request for its Metafont
  // source: the result is an empty path.
  EXPECT_TRUE(KpathseaFonts().FindFile("lmr10.mf", TTexFileKind::MetafontSource).empty());
  // A name that climbs out of the searched directories gives an empty path.
  EXPECT_TRUE(KpathseaFonts().FindFile("../psfonts.map", TTexFileKind::FontMap).empty());
}

TEST(PsMapFiles, TheLastLineForTheFontWinsAcrossTheFilesInOrder) {
  TempDir dir;
  // lmr1 and lmr100 stand around lmr10 to catch a search that compares only the start of a name.
  // The stream is a temporary, closed at the end of the statement, so its text is on disk before
  // the search reads it.
  std::ofstream(dir.File("psfonts.map")) << "lmr1 LMRoman1 <lmr1.pfb\n"
                                         << "lmr10 LMRoman10-Regular <lmr10.pfb\n"
                                         << "lmr100 LMRoman100 <lmr100.pfb\n";
  // The first line mentions lmr10 behind a comment sign and must not count as a line for it.
  std::ofstream(dir.File("ps2pk.map")) << "% lmr10 commented out <old.pfb\n"
                                       << "lmr10 LMRoman10-Regular \" enclmec ReEncodeFont \" <lm-ec.enc <lmr10.pfb\n";
  const std::vector<std::string> maps = {dir.File("psfonts.map"), dir.File("ps2pk.map")};

  const std::optional<TPsFontEntry> both = FindPsFontEntry(maps, "lmr10");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->encodingFile, "lm-ec.enc");
  // With the first file alone the entry has no encoding, which shows that lm-ec.enc above came
  // from the second file.
  const std::optional<TPsFontEntry> first = FindPsFontEntry({maps[0]}, "lmr10");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->encodingFile, "");
  // Only the first file has lmr1; a later file that lacks the name must not undo the earlier
  // match.
  EXPECT_EQ(FindPsFontEntry(maps, "lmr1")->fontFile, "lmr1.pfb");
  EXPECT_FALSE(FindPsFontEntry(maps, "lmr"));
  // A map file that does not exist gives no entry and no failure.
  EXPECT_FALSE(FindPsFontEntry({dir.File("absent.map")}, "lmr10"));
}

}  // namespace
}  // namespace zerevuviv
