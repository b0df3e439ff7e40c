// The METAFONT encoding tables against TeX Live's own encoding files for
// the same fonts, read through the Adobe Glyph List and texglyphlist.txt:
// every code the file names with a glyph the lists know must give that
// glyph's text, except for the choices the tables make on purpose.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "support/ProcessRunner.h"
#include "text/GlyphList.h"
#include "text/TexEncodings.h"

namespace zerevuviv {
namespace {

// Asks TeX Live's kpsewhich for the full path of a file. The tool ends its answer with a line end,
// which is stripped so that the result can be opened as it is. An empty string means not found,
// whatever was printed, and callers test for that.
std::string Kpsewhich(const std::string& name) {
  const test::ProcessResult found = test::RunProcess({"kpsewhich", name});
  std::string path = found.out;
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return found.exitCode == 0 ? path : std::string();
}

// The glyph names of an .enc file, by code.
std::vector<std::string> EncodingNames(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  // Comments go before the brackets are looked for, since a comment may itself hold brackets or
  // names with a slash, which would shift the codes after it.
  std::string body = std::regex_replace(text.str(), std::regex("%[^\n]*"), "");
  // Cutting at the bracket drops the name of the encoding itself, which also starts with a slash
  // and would otherwise take code 0. Without a bracket, find gives npos, npos + 1 wraps to 0 and
  // the whole text stays.
  body = body.substr(body.find('[') + 1);
  body = body.substr(0, body.find(']'));
  std::vector<std::string> names;
  // A name runs from its slash to the next white space, slash or bracket, so "/a/b" gives two
  // names. Group 1 leaves the slash out, and the position in the vector is the code.
  const std::regex name("/([^\\s/\\[\\]]+)");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), name); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

// Both lists go into one TGlyphList, so that a glyph name is looked up across the two with a
// single call.
TGlyphList ReadTexLiveLists() {
  TGlyphList list;
  for (const char* name : {"texglyphlist.txt", "glyphlist.txt"}) {
    std::ifstream file(Kpsewhich(name));
    list.Read(file);
  }
  return list;
}

// One encoding with the file it is checked against. The font ties in the second half of the
// lookup: its name must lead to the same encoding.
struct TTableCase {
  TTexEncoding encoding;
  const char* encFile;
  const char* font;             // a font of the file's list
  int size;                     // codes the encoding has
  std::map<int, std::string> chosen;  // codes where the table says otherwise on purpose
};

TEST(TexEncodings, TablesAgreeWithTexLiveEncodingFiles) {
  // A machine without TeX Live skips the test instead of failing it, as there is nothing to
  // compare with.
  if (Kpsewhich("glyphlist.txt").empty()) GTEST_SKIP() << "TeX Live's glyph list";
  const TGlyphList glyphs = ReadTexLiveLists();
  const std::vector<TTableCase> cases = {
      {TTexEncoding::Ot1, "f7b6d320.enc", "cmr10", 128, {{0x20, "\xCC\xB8"}}},
      {TTexEncoding::Ot1Typewriter, "09fbbfac.enc", "cmtt10", 128, {{0x27, "'"}, {0x60, "`"}}},
      {TTexEncoding::Ot1Italic, "74afc74c.enc", "cmti10", 128, {{0x20, "\xCC\xB8"}}},
      {TTexEncoding::Oml, "aae443f0.enc", "cmmi10", 128, {}},
      {TTexEncoding::Oms, "bbad153f.enc", "cmsy10", 128, {}},
      {TTexEncoding::Omx, "texmext.enc", "cmex10", 128, {}},
      {TTexEncoding::T1, "ec.enc", "ecrm1000", 256, {}},
      {TTexEncoding::Ts1, "fontools_ts1.enc", "tcrm1000", 256, {}},
      {TTexEncoding::Ly1, "fontools_ly1.enc", "ptmr8y", 256, {}},
  };
  for (const TTableCase& c : cases) {
    SCOPED_TRACE(c.encFile);
    EXPECT_EQ(TexEncodingOfFont(c.font), c.encoding);
    const std::string path = Kpsewhich(c.encFile);
    // A missing encoding file ends the whole test here, not just this case, because ASSERT returns
    // from the function.
    ASSERT_FALSE(path.empty());
    const std::vector<std::string> names = EncodingNames(path);
    int compared = 0;
    // Both bounds are needed: a file may list fewer names than the encoding has codes, and names
    // is indexed by code below.
    for (int code = 0; code < c.size && code < int(names.size()); ++code) {
      SCOPED_TRACE(code);
      const char* ours = TexEncodingText(c.encoding, code);
      // The deliberate choices come before the file's name is looked at, so they win over .notdef
      // and the glyph lists, and they do not add to compared. For cmtt10, for example, code 0x27
      // must give the plain ASCII quote whatever the file calls it.
      if (const auto chosen = c.chosen.find(code); chosen != c.chosen.end()) {
        ASSERT_NE(ours, nullptr);
        EXPECT_EQ(std::string(ours), chosen->second);
        continue;
      }
      if (names[std::size_t(code)] == ".notdef") {
        EXPECT_EQ(ours, nullptr) << "a code the file leaves empty";
        continue;
      }
      const auto theirs = glyphs.Text(names[std::size_t(code)]);
      if (!theirs) continue;  // a name without a Unicode character: the table's own choice
      // The null check must stop the test, since building a std::string from a null pointer is
      // undefined.
      ASSERT_NE(ours, nullptr) << names[std::size_t(code)];
      EXPECT_EQ(std::string(ours), *theirs) << names[std::size_t(code)];
      ++compared;
    }
    // Codes can drop out of the loop without a comparison, so a table could pass with hardly
    // anything checked. The floor of 60 catches that; Omx is let off with 0.
    EXPECT_GE(compared, c.encoding == TTexEncoding::Omx ? 0 : 60) << "most codes are checked";
    std::printf("%s: %d codes compared\n", c.encFile, compared);
    // A code outside the table must give null: 200 for the tables of 128 codes, 256, the first one
    // past the end, for the others.
    EXPECT_EQ(TexEncodingText(c.encoding, c.size == 128 ? 200 : 256), nullptr);
  }
}

// The encoding follows from the font name alone; no TeX Live is needed. Endings matter as much as
// beginnings: ptmr7t, ptmr8t and ptmr8c share a stem but are Ot1, T1 and Ts1, while ptmr8r has no
// table and gives None.
TEST(TexEncodings, FontFamiliesChooseTheirEncoding) {
  const std::vector<std::pair<const char*, TTexEncoding>> cases = {
      {"cmr10", TTexEncoding::Ot1},           {"cmbx12", TTexEncoding::Ot1},
      {"cmcsc10", TTexEncoding::Ot1},         {"cmss10", TTexEncoding::Ot1},
      {"cmtt10", TTexEncoding::Ot1Typewriter}, {"cmsltt10", TTexEncoding::Ot1Typewriter},
      {"cmti10", TTexEncoding::Ot1Italic},    {"cmbxti10", TTexEncoding::Ot1Italic},
      {"cmmi10", TTexEncoding::Oml},          {"cmmib10", TTexEncoding::Oml},
      {"cmsy10", TTexEncoding::Oms},          {"cmbsy10", TTexEncoding::Oms},
      {"cmex10", TTexEncoding::Omx},          {"ecrm1000", TTexEncoding::T1},
      {"ectt1000", TTexEncoding::T1},         {"ec-lmr10", TTexEncoding::T1},
      {"tcrm1000", TTexEncoding::Ts1},        {"ptmr8t", TTexEncoding::T1},
      {"ptmr7t", TTexEncoding::Ot1},          {"ptmr8c", TTexEncoding::Ts1},
      {"pplr8y", TTexEncoding::Ly1},          {"ptmr8r", TTexEncoding::None},
      {"msam10", TTexEncoding::None},         {"gbsnu4e", TTexEncoding::None},
      {"ccfnt10", TTexEncoding::None},
  };
  for (const auto& [font, encoding] : cases) EXPECT_EQ(TexEncodingOfFont(font), encoding) << font;
}

// Fixed samples that hold without TeX Live installed. The expected texts are UTF-8: T1 code 0xF6
// gives the bytes C3 B6, which is U+00F6, and one ligature code such as 0x0C in Ot1 gives two
// letters.
TEST(TexEncodings, LigaturesGiveTheirLettersAndTextCharacters) {
  const std::vector<std::tuple<TTexEncoding, int, std::string>> cases = {
      {TTexEncoding::Ot1, 0x0C, "fi"},        {TTexEncoding::Ot1, 0x0E, "ffi"},
      {TTexEncoding::Ot1, 0x19, "\xC3\x9F"},  {TTexEncoding::Ot1, 0x7B, "\xE2\x80\x93"},
      {TTexEncoding::Ot1, 0x5C, "\xE2\x80\x9C"}, {TTexEncoding::T1, 0x1C, "fi"},
      {TTexEncoding::T1, 0xF6, "\xC3\xB6"},   {TTexEncoding::T1, 0x17, ""},
      {TTexEncoding::Oml, 0x0B, "\xCE\xB1"},  {TTexEncoding::Oms, 0x31, "\xE2\x88\x9E"},
      {TTexEncoding::Omx, 0x50, "\xE2\x88\x91"}, {TTexEncoding::Omx, 0x3E, ""},
  };
  for (const auto& [encoding, code, text] : cases) {
    const char* ours = TexEncodingText(encoding, code);
    ASSERT_NE(ours, nullptr) << code;
    EXPECT_EQ(std::string(ours), text) << code;
  }
}

}  // namespace
}  // namespace zerevuviv
