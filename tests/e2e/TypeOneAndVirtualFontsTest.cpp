// LaTeX documents in today's fonts: Latin Modern in T1 (Type 1 fonts made
// into PK files by makepk with ps2pk) and Times and Palatino (virtual fonts
// over 8r Type 1 fonts), and Latin Modern away from 10 pt. Rendered at 600
// dpi 1:1 they agree with dvipng's rendering of the same DVI file from the
// same VF and PK files, and with dvipng drawing the Type 1 fonts with
// FreeType; the PK files makepk made agree with their TFM files; every
// virtual character's packet starts where dvitype puts the character.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <sstream>

#include "dvi/PageInterpreter.h"
#include "fonts/VirtualFont.h"
#include "support/DviWriter.h"
#include "support/ImageAgreement.h"
#include "support/Json.h"
#include "support/PngReader.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TexTools.h"

namespace zerevuviv {
namespace {

using test::JsonValue;

// No section heading: after one, dvipng moves to the next baseline by the
// rounded distance instead of rounding the new position, and may set whole
// lines one pixel off the rounded DVI position, which we keep to.
const char* const Body = R"(\begin{document}
Text with accents: Caf\'e, na\"ive, \v{C}esk\'y, \c{c}a, gar\c{c}on, \AA{}ngstr\"om;
ligatures fi, fl, ffi; ``quotes'' --- dashes -- and \textit{italic}, \textbf{bold},
\textsc{Small Caps}, \textsl{slanted}, {\small small} and {\large large} sizes.
Math: $\sum_{i=1}^n \alpha_i x^2 \le \sqrt{\int_0^1 f(t)\,dt}$ and
\begin{equation} \left( \frac{a+b}{c} \right)^2 = \prod_{k=1}^{m} y_k \end{equation}
\end{document}
)";

// Latin Modern away from 10 pt: the title in ec-lmr17, headings in
// ec-lmbx12 (at 14.4 pt, a font magnified), the footnote in ec-lmr8, math
// indices in lmmi7 and lmr7, the size commands in the sizes between.
const char* const SizedBody = R"(\title{Type at Seventeen Points}
\author{A. Writer}\date{18 December 2026}
\begin{document}
\maketitle
\section{A heading in bold}
Powers $x^n$ and $e^{i\pi}$, indices $a_{ij}$ and $x_k^2$, a sum $\sum_{k=1}^n k^2$ in the
line.\footnote{A footnote, set in eight points.}
\[ \sum_{k=1}^{n} x_k^{2} \le \Bigl( \int_0^1 f(t)^p \, dt \Bigr)^{1/p} \]
\subsection{A smaller heading}
{\tiny tiny} {\scriptsize script} {\footnotesize footnote} {\small small} {\large large}
{\Large Large} {\LARGE LARGE} {\huge huge}.
\end{document}
)";

struct Document {
  const char* name;
  const char* preamble;
  bool virtualFonts;  // whether the text fonts are virtual
  const char* body = Body;
};

const std::vector<Document> Documents = {
    {"lmodern", "\\documentclass{article}\\usepackage[T1]{fontenc}\\usepackage{lmodern}\n", false},
    {"mathptmx", "\\documentclass{article}\\usepackage{mathptmx}\n", true},
    {"mathpazo", "\\documentclass{article}\\usepackage{mathpazo}\n", true},
    {"lmodern_sizes", "\\documentclass{article}\\usepackage[T1]{fontenc}\\usepackage{lmodern}\n", false, SizedBody},
};

class TypeOneAndVirtualFontsTest : public ::testing::TestWithParam<Document> {
 protected:
  void SetUp() override {
    for (const char* program : {"latex", "dvipng", "dvitype", "mktexpk", "ps2pk"})
      if (!test::HaveProgram(program)) GTEST_SKIP() << program;
    std::string log;
    dvi_ = test::CompileLatex(dir_.Path(), "doc", std::string(GetParam().preamble) + GetParam().body, &log);
    ASSERT_FALSE(dvi_.empty()) << log;
  }

  test::ProcessResult Render(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {test::BinDir() + "/zerevuviv-render", "-e", "-R600",
                                     "-P" + dir_.File("PIXEL/DPI$d")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(dvi_);
    // The PK files makepk makes, not FreeType's glyphs.
    return test::RunProcess(argv, {"ZEREVUVIVOPTS=", "ZEREVUVIV_TYPE1=pk"});
  }

  // kpathsea's names <font>.<dpi>pk for the PK file of every font we drew
  // from, so that dvipng uses exactly those.
  std::string LinkPkFiles(const JsonValue& info) const {
    const std::string links = dir_.MakeDir("pk");
    for (const JsonValue& font : info["pk_fonts"].items) {
      if (font["glyphs"].Int() == 0 || font["path"].kind != JsonValue::String) continue;
      const std::string link = links + "/" + font["name"].text + "." + std::to_string(font["dpi"].Int()) + "pk";
      test::RunProcess({"ln", "-sf", font["path"].text, link});
    }
    return links;
  }

  // Our page at 600 dpi 1:1 against dvipng's (`options` and `environment`
  // choose how it draws the fonts), the figures printed with `label`.
  void CompareWithDvipng(const std::vector<std::string>& options, const std::vector<std::string>& environment,
                         const char* label, test::Agreement& a) const {
    const test::ProcessResult ours = Render({"-Z1", "-B0px:0px", "--output=" + dir_.File("ours.png")});
    ASSERT_EQ(ours.exitCode, 0) << ours.err;
    std::vector<std::string> argv = {"dvipng"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"-D", "600", "-Q", "1", "-O", "0in,0in", "-T", "8.5in,11in", "-o",
                             dir_.File("theirs.png"), dvi_});
    const test::ProcessResult theirs = test::RunProcess(argv, environment);
    ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
    // dvipng also opens base fonts that no character uses; every glyph it
    // draws must be there.
    ASSERT_EQ(theirs.err.find("unable to draw glyph"), std::string::npos) << theirs.err;

    test::GreyImage mine, peer;
    ASSERT_TRUE(test::ReadPngGrey(dir_.File("ours.png"), mine));
    ASSERT_TRUE(test::ReadPngGrey(dir_.File("theirs.png"), peer));
    a = test::Compare(mine, peer);
    std::printf("%s at 600 dpi%s: %ld dark pixels, overlap %.4f, ours near theirs %.5f, theirs near ours %.5f, "
                "ink ratio %.3f\n",
                GetParam().name, label, a.darkPixels, a.overlap, a.oursNearTheirs, a.theirsNearOurs, a.inkRatio);
  }

  TempDir dir_;
  std::string dvi_;
};

TEST_P(TypeOneAndVirtualFontsTest, AtFullSizeThePixelsAgreeWithDvipng) {
  const test::ProcessResult infoRun = Render({"--info"});
  ASSERT_EQ(infoRun.exitCode, 0) << infoRun.err;
  const JsonValue info = test::ParseJson(infoRun.out);
  bool anyVirtual = false;
  for (const JsonValue& font : info["pk_fonts"].items) anyVirtual |= font["virtual"].kind != JsonValue::Null;
  EXPECT_EQ(anyVirtual, GetParam().virtualFonts);

  test::Agreement a;
  ASSERT_NO_FATAL_FAILURE(CompareWithDvipng(
      {"--freetype0"}, {"MKTEXPK=0", "TEXMFVAR=" + dir_.File("texmf-var"), "PKFONTS=" + LinkPkFiles(info) + ":"},
      "", a));
  test::ExpectAgreement(a, test::SamePkFilesAtFullSize);
}

// dvipng drawing the Type 1 fonts themselves with FreeType, from the map
// files' font, encoding, slant and extension, at the sizes the TFM files
// give: a peer that shares nothing with the PK files makepk made, so a PK
// file drawn at the wrong size shows. FreeType and ps2pk rasterise the same
// outlines differently (hinting, dropouts, the edge pixels), so the bounds
// are looser than those of the PK-against-PK comparison above. Measured:
// PK files at the design size give overlap 0.73 to 0.78, ours near theirs
// 0.998 or more, theirs near ours 0.988 (Times) to 0.995, ink ratio 0.97 to
// 1.003; rendered at 10 pt whatever the design size, lmodern gave 0.54,
// 0.899, 0.912 and 1.04, lmodern_sizes 0.27, 0.64, 0.51 and 0.80.
class TypeOneFontsAgainstFreeType : public TypeOneAndVirtualFontsTest {};

TEST_P(TypeOneFontsAgainstFreeType, AtFullSizeThePixelsAgreeWithDvipngsFreeType) {
  // No PK file at all for dvipng: every glyph comes from FreeType.
  test::Agreement a;
  ASSERT_NO_FATAL_FAILURE(CompareWithDvipng(
      {}, {"MKTEXPK=0", "TEXMFVAR=" + dir_.File("texmf-var"), "PKFONTS=" + dir_.MakeDir("no-pk") + "//"},
      " against FreeType", a));
  test::ExpectAgreement(a, {10000, 0.65, 0.99, 0.98, 0.05});
}

// Every PK file made for the document carries its TFM file's checksum,
// design size and widths, and its glyphs are as wide as that design size
// makes them at the file's resolution: also for a font magnified, here by
// the document magnification 1.2.
TEST_P(TypeOneFontsAgainstFreeType, MadeFontsAgreeWithTheirTfmFiles) {
  int fonts = 0, characters = 0;
  for (const char* magnification : {"-M1000", "-M1200"}) {
    SCOPED_TRACE(magnification);
    const test::ProcessResult infoRun = Render({magnification, "--info"});
    ASSERT_EQ(infoRun.exitCode, 0) << infoRun.err;
    const JsonValue info = test::ParseJson(infoRun.out);
    for (const JsonValue& font : info["pk_fonts"].items) {
      if (font["glyphs"].Int() == 0 || font["path"].kind != JsonValue::String) continue;
      const std::string& name = font["name"].text;
      const int dpi = int(font["dpi"].Int());
      SCOPED_TRACE(name + " at " + std::to_string(dpi) + " dpi");
      const test::TfmFacts tfm = test::RunTftopl(name);
      ASSERT_TRUE(tfm.ok);
      const test::PktypeMetrics pk = test::RunPktypeMetrics(font["path"].text, name, dpi);
      ASSERT_TRUE(pk.error.empty()) << pk.error;
      EXPECT_EQ(pk.checksum, tfm.checksum);
      EXPECT_NEAR(pk.designSize / 1048576.0, tfm.designSizePoints, 1e-6);
      const double pixelsPerDesignSize = tfm.designSizePoints * dpi / 72.27;
      for (const test::PktypeMetrics::Character& c : pk.characters) {
        const auto width = tfm.widths.find(c.code);
        if (width == tfm.widths.end()) continue;
        SCOPED_TRACE("character " + std::to_string(c.code));
        // tftopl prints six decimals; a width from the AFM file is off by
        // up to 1e-3. Metafont rounds its escapements its own way, by up
        // to 1.5 pixels in cmsy10; at 10 pt instead of 7 or 12, a wide
        // glyph's is off by several.
        EXPECT_NEAR(c.tfmWidth / 1048576.0, width->second, 1e-6);
        EXPECT_NEAR(c.dx / 65536.0, width->second * pixelsPerDesignSize, 2.0);
        ++characters;
      }
      ++fonts;
    }
  }
  std::printf("%s: %d fonts, %d characters compared with tftopl\n", GetParam().name, fonts, characters);
  EXPECT_GT(fonts, 3);
  EXPECT_GT(characters, 500);
}

// What a packet places: the number of characters it sets, and how far
// from the packet's start its first character stands, in fix_words of the
// font's size (the right, down, w, x, y and z moves before it, with push
// and pop).
struct PacketShape {
  int characters = 0;
  std::int32_t firstH = 0, firstV = 0;
};

std::int32_t SignedAt(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + std::size_t(i)];
  const int unused = 32 - 8 * count;
  return unused == 0 ? std::int32_t(value) : std::int32_t(value << unused) >> unused;
}

PacketShape ShapeOf(const TVirtualFont& vf, int code) {
  const TVfCharacter& c = vf.characters[std::size_t(code)];
  PacketShape shape;
  std::int32_t h = 0, v = 0, w = 0, x = 0, y = 0, z = 0;
  std::vector<std::array<std::int32_t, 6>> stack;
  for (std::size_t at = c.packetStart; at < c.packetStart + c.packetLength;) {
    const std::uint8_t op = vf.packets[at++];
    const int bytes = DviParameterBytes[op];
    if (op < OpSet1 + 1 || op == OpPut1) {
      if (shape.characters++ == 0) shape = PacketShape{1, h, v};
    } else if (op == OpPush) {
      stack.push_back({h, v, w, x, y, z});
    } else if (op == OpPop && !stack.empty()) {
      const auto& r = stack.back();
      h = r[0], v = r[1], w = r[2], x = r[3], y = r[4], z = r[5];
      stack.pop_back();
    } else if (op >= OpRight1 && op < OpFntNum0) {
      std::int32_t* spacing[] = {nullptr, &w, &x, nullptr, &y, &z};
      static const int first[] = {OpRight1, OpW0, OpX0, OpDown1, OpY0, OpZ0};
      int group = 5;
      while (op < first[group]) --group;
      std::int32_t amount = bytes > 0 ? SignedAt(vf.packets, at, bytes) : 0;
      if (spacing[group]) {
        if (bytes > 0) *spacing[group] = amount;
        amount = *spacing[group];
      }
      (group < 3 ? h : v) += amount;
    } else if (op == OpSetRule) {
      h += SignedAt(vf.packets, at + 4, 4);
    }
    std::uint32_t skip = std::uint32_t(bytes);
    if (op >= OpXxx1 && op < OpFntDef1) skip += std::uint32_t(SignedAt(vf.packets, at, bytes));
    at += skip;
  }
  return shape;
}

class VirtualCharacterPositions : public TypeOneAndVirtualFontsTest {};

TEST_P(VirtualCharacterPositions, EveryVirtualCharacterStartsWhereDvitypePutsIt) {
  const test::ProcessResult infoRun = Render({"--info"});
  ASSERT_EQ(infoRun.exitCode, 0) << infoRun.err;
  const JsonValue info = test::ParseJson(infoRun.out);
  const auto fixedX = std::uint64_t(info["fixed_x"].Int()), fixedY = std::uint64_t(info["fixed_y"].Int());
  // The virtual fonts by DVI number, read with the same reader.
  std::map<std::int64_t, TVirtualFont> virtualFonts;
  std::map<std::int64_t, std::int32_t> sizes;  // DVI units
  for (const JsonValue& font : info["pk_fonts"].items) {
    if (font["virtual"].kind == JsonValue::Null || font["number"].kind == JsonValue::Null) continue;
    sizes[font["number"].Int()] = std::int32_t(font["scale"].Int());
    for (const JsonValue& base : font["virtual"]["base_fonts"].items)
      ASSERT_EQ(info["pk_fonts"][std::size_t(base.Int())]["virtual"].kind, JsonValue::Null) << "nested VF";
    ASSERT_FALSE(ReadVirtualFont(ReadFileBytes(font["virtual"]["vf"].text), virtualFonts[font["number"].Int()]));
  }
  ASSERT_FALSE(virtualFonts.empty());

  const test::ProcessResult page = Render({"--dump-page=0"});
  ASSERT_EQ(page.exitCode, 0) << page.err;
  std::vector<JsonValue> characters;
  std::istringstream lines(page.out);
  for (std::string line; std::getline(lines, line);) {
    JsonValue item = test::ParseJson(line);
    if (item["type"].text == "ItemPkChar") characters.push_back(std::move(item));
  }
  auto round = [](std::int32_t position, std::uint64_t factor) {
    const std::int64_t magnitude = std::int64_t((std::uint64_t(position < 0 ? -position : position) * factor +
                                                 (1ull << 31)) >> 32);
    return position < 0 ? -magnitude : magnitude;
  };

  const auto pages = test::RunDvitypeCharacters(dvi_);
  ASSERT_FALSE(pages.empty());
  std::size_t next = 0;
  int virtualCharacters = 0, checked = 0;
  for (const test::DvitypeChar& c : pages[0]) {
    SCOPED_TRACE(testing::Message() << "font " << c.font << " code " << c.code << " at " << c.h << "," << c.v);
    const auto vf = virtualFonts.find(c.font);
    if (vf == virtualFonts.end()) {
      ++next;
      continue;
    }
    ++virtualCharacters;
    const PacketShape shape = ShapeOf(vf->second, c.code);
    ASSERT_LE(next + std::size_t(shape.characters), characters.size());
    if (shape.characters > 0) {
      // The packet starts at dvitype's (h, v); its first character stands
      // the packet's own moves, scaled by the font's size, further on.
      const std::int32_t size = sizes[c.font];
      const JsonValue& first = characters[next];
      EXPECT_EQ(first["x"].Int() + first["hoff"].Int(), round(c.h + ScaleFixWord(shape.firstH, size), fixedX));
      EXPECT_EQ(first["y"].Int() + first["base"].Int(), round(c.v + ScaleFixWord(shape.firstV, size), fixedY));
      ++checked;
    }
    next += std::size_t(shape.characters);
  }
  EXPECT_EQ(next, characters.size());
  std::printf("%s: %d virtual characters, %d of them with a character in their packet\n", GetParam().name,
              virtualCharacters, checked);
  EXPECT_GT(virtualCharacters, 100);
  EXPECT_GT(checked, 100);
}

std::string NameOf(const ::testing::TestParamInfo<Document>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Documents, TypeOneAndVirtualFontsTest, ::testing::ValuesIn(Documents), NameOf);
INSTANTIATE_TEST_SUITE_P(Documents, TypeOneFontsAgainstFreeType, ::testing::ValuesIn(Documents), NameOf);
INSTANTIATE_TEST_SUITE_P(Documents, VirtualCharacterPositions,
                         ::testing::Values(Documents[1], Documents[2]), NameOf);

}  // namespace
}  // namespace zerevuviv
