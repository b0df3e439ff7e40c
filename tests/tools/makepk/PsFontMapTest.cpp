// The map lines makepk reads to run ps2pk as mktexpk would: the font file,
// the encoding, slant and extension, and the lines it must not pass on.
#include <gtest/gtest.h>

#include <fstream>

#include "PsFontMap.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

// One map line and what the parser should make of it. The empty defaults let a row name just the
// parts it expects, and a refused line needs only `found` set to false.
struct MapLineCase {
  const char* line;
  bool found;
  const char* fontFile = "";
  const char* encodingFile = "";
  const char* slant = "";
  const char* extend = "";
};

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
    // Adds the map line to any failure message, since the rows share the same checks.
    SCOPED_TRACE(c.line);
    const std::optional<TPsFontEntry> entry = ParsePsMapLine(c.line, "font");
    ASSERT_EQ(entry.has_value(), c.found);
    // A line that was rightly refused has no entry to compare.
    if (!entry) continue;
    EXPECT_EQ(entry->fontFile, c.fontFile);
    EXPECT_EQ(entry->encodingFile, c.encodingFile);
    // Slant and extension are expected in the map's own spelling, such as ".167" or "-.2", not as
    // rounded numbers.
    EXPECT_EQ(entry->slant, c.slant);
    EXPECT_EQ(entry->extend, c.extend);
  }
}

TEST(PsMapFiles, TheLastLineForTheFontWinsAcrossTheFilesInOrder) {
  TempDir dir;
  // The three names begin alike, so a search that compared prefixes would pick the wrong line. The
  // temporary stream closes the file at the end of the statement, before the map is read.
  std::ofstream(dir.File("psfonts.map")) << "lmr1 LMRoman1 <lmr1.pfb\n"
                                         << "lmr10 LMRoman10-Regular <lmr10.pfb\n"
                                         << "lmr100 LMRoman100 <lmr100.pfb\n";
  // The first line mentions lmr10 in a comment and must not count as an entry. The second differs
  // from the line in psfonts.map by its encoding, which tells the two apart.
  std::ofstream(dir.File("ps2pk.map")) << "% lmr10 commented out <old.pfb\n"
                                       << "lmr10 LMRoman10-Regular \" enclmec ReEncodeFont \" <lm-ec.enc <lmr10.pfb\n";
  const std::vector<std::string> maps = {dir.File("psfonts.map"), dir.File("ps2pk.map")};

  // Both files have a line for lmr10; the encoding shows that the one from the later file was
  // taken.
  const std::optional<TPsFontEntry> both = FindPsFontEntry(maps, "lmr10");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->encodingFile, "lm-ec.enc");
  // With the first file alone the encoding is empty, so the value above can only have come from
  // the second file.
  const std::optional<TPsFontEntry> first = FindPsFontEntry({maps[0]}, "lmr10");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->encodingFile, "");
  // A font listed just in the first file is still found when a later file does not mention it.
  EXPECT_EQ(FindPsFontEntry(maps, "lmr1")->fontFile, "lmr1.pfb");
  // "lmr" is the beginning of three names but equal to none of them.
  EXPECT_FALSE(FindPsFontEntry(maps, "lmr"));
  // A map file that does not exist gives no entry.
  EXPECT_FALSE(FindPsFontEntry({dir.File("absent.map")}, "lmr10"));
}

}  // namespace
}  // namespace zerevuviv
