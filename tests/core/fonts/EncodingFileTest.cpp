// The glyph names by code of dvips's .enc files.
#include <gtest/gtest.h>

#include "fonts/EncodingFile.h"
#include "platform/TexFontFinder.h"

namespace zerevuviv {
namespace {

// The first line has a name and a bracket inside a comment, and neither may start the vector. A
// comment may also follow a name directly, as after /acute, and a slash alone separates names, so
// "/A/B" gives two. The word before the bracket names the vector.
TEST(EncodingFile, GivesTheGlyphNameOfEachCode) {
  TMessage problem;
  const std::optional<TEncodingVector> vector = ParseEncodingFile(
      "% comment /notthis [\n"
      "/myenc[/grave /acute%a comment /skipped\n"
      "  /A/B\t/.notdef /uni4E00]def\n",
      problem);
  ASSERT_TRUE(vector) << problem.english;
  EXPECT_EQ(vector->name, "myenc");
  const char* expected[] = {"grave", "acute", "A", "B", ".notdef", "uni4E00"};
  for (int code = 0; code < 6; ++code) EXPECT_EQ(vector->glyphs[code], expected[code]) << code;
  // The vector has an entry for all 256 codes; those past the last name given are filled with
  // .notdef.
  EXPECT_EQ(vector->glyphs[6], ".notdef");
  EXPECT_EQ(vector->glyphs[255], ".notdef");
}

TEST(EncodingFile, RefusesWhatIsNoEncodingVector) {
  std::string tooMany = "/big [";
  // The loop includes EncodingSize itself, so the names run from g0 to g256, one more than the
  // codes there are.
  for (int k = 0; k <= EncodingSize; ++k) tooMany += " /g" + std::to_string(k);
  tooMany += " ] def";
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {"", "no vector"},
      {"% only a comment\n", "no vector"},
      {"/name /a /b ] def", "no bracket"},
      {"/name [ /a /b", "no closing bracket"},
      {"/name [ /a 12 /b ] def", "a number inside"},
      {"/name [ /a { /b } ] def", "a procedure inside"},
      {tooMany, "257 names"},
  };
  // Every refusal must explain itself in both languages, whatever its cause.
  for (const auto& c : cases) {
    TMessage problem;
    EXPECT_FALSE(ParseEncodingFile(c.text, problem)) << c.why;
    EXPECT_FALSE(problem.english.empty()) << c.why;
    EXPECT_FALSE(problem.chinese.empty()) << c.why;
  }
  TMessage problem;
  EXPECT_FALSE(ReadEncodingFile("/nonexistent/x.enc", problem));
  EXPECT_NE(problem.english.find("/nonexistent/x.enc"), std::string::npos);
}

// Latin Modern's Cork encoding as TeX Live installs it: T1's codes.
TEST(EncodingFile, ReadsTexLivesLatinModernCorkVector) {
  // The file is looked up in the installed TeX tree, so this test depends on the machine, and the
  // assertion below stops it with a hint when the file is absent.
  const std::string path = KpathseaFonts().FindFile("lm-ec.enc", TTexFileKind::Encoding);
  ASSERT_FALSE(path.empty()) << "lm-ec.enc not found (lmodern is installed by scripts/setup)";
  TMessage problem;
  const std::optional<TEncodingVector> vector = ReadEncodingFile(path, problem);
  ASSERT_TRUE(vector) << problem.english;
  // The name comes from inside the file and differs from the file's own name.
  EXPECT_EQ(vector->name, "enclmec");
  EXPECT_EQ(vector->glyphs[0x00], "grave");
  EXPECT_EQ(vector->glyphs[0x41], "A");
  EXPECT_EQ(vector->glyphs[0x15], "endash");
  // T1 has the capital form here and the small one at 0xFF, whereas Latin-1 has the small sharp s
  // at 0xDF, so the pair would expose a mix-up of the two encodings.
  EXPECT_EQ(vector->glyphs[0xDF], "Germandbls");
  EXPECT_EQ(vector->glyphs[0xFF], "germandbls") << "the last of the 256 codes";
}

}  // namespace
}  // namespace zerevuviv
