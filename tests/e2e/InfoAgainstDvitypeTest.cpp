// zerevuviv-render --info on documents made by real TeX agrees with what
// TeX Live's dvitype and tftopl say about the same files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "support/DviWriter.h"
#include "support/Json.h"
#include "support/PkTree.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TexTools.h"

namespace zerevuviv {
namespace {

using test::JsonValue;

// Several pages with roman and arabic numbers, a negative \count0, fonts
// at several sizes and a magnified one.
const char* const MixedDocument = R"(\documentclass{article}
\font\big=cmr10 scaled 1200
\begin{document}
\pagenumbering{roman}
Front matter in \textit{italic} and \textbf{bold}.
\newpage
\pagenumbering{arabic}\setcounter{page}{7}
Body text with math $\int_0^1 x^2\,dx = \frac13$ and {\large larger} words.
\newpage
{\big Magnified text.} \footnotesize small \texttt{typewriter}
\newpage
\setcounter{page}{-3}
A page numbered minus three.
\end{document}
)";

// Reads the whole file as raw bytes; binary mode keeps any byte value unchanged. A file that
// cannot be opened gives an empty string and no error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class InfoAgainstDvitype : public ::testing::Test {
 protected:
  void SetUp() override {
    pkTemplate_ = test::PrivatePkTree(dir_.Path());
    std::string log;
    dvi_ = test::CompileLatex(dir_.Path(), "mixed", MixedDocument, &log);
    // A fatal failure in SetUp makes gtest leave out the test body, so the tests can rely on dvi_
    // and dvitype_ being filled.
    ASSERT_FALSE(dvi_.empty()) << "latex failed:\n" << log;
    dvitype_ = test::RunDvitype(dvi_);
    ASSERT_TRUE(dvitype_.ok);
    // The three \newpage commands of MixedDocument give four pages; the page list test indexes
    // pages 0 to 3 on that ground.
    ASSERT_EQ(dvitype_.pages.size(), 4u);
  }

  // --info loads the fonts, so it runs on the test's own PK tree.
  JsonValue RunInfo(const std::string& document, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {test::BinDir() + "/zerevuviv-render", "--info", "-P" + pkTemplate_};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(document);
    // The variable is set for the child process, so a value in the shell that runs the tests does
    // not reach the renderer.
    const test::ProcessResult result = test::RunProcess(argv, {"ZEREVUVIVOPTS="});
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function returning void. After a
    // failure the output is still parsed.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return test::ParseJson(result.out);
  }

  // Takes dvitype's report as the reference for pages and fonts, and tftopl for what only the TFM
  // file knows. An ASSERT in here ends this helper but not the test that called it.
  void ExpectAgreement(const JsonValue& info) {
    ASSERT_EQ(std::size_t(info["page_count"].Int()), dvitype_.pages.size());
    for (std::size_t i = 0; i < dvitype_.pages.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i));
      const JsonValue& page = info["pages"][i];
      EXPECT_EQ(page["index"].Int(), std::int64_t(i));
      EXPECT_EQ(page["count0"].Int(), dvitype_.pages[i].count0);
      EXPECT_EQ(page["offset"].Int(), dvitype_.pages[i].offset);  // from the start of the DVI data
      // Holds for runs without a page list only, so the result of a run with -N cannot be checked
      // with this helper.
      EXPECT_TRUE(page["selected"].boolean);
    }
    // Equal counts, together with finding each of dvitype's fonts below, mean that --info lists no
    // extra font.
    ASSERT_EQ(info["pk_fonts"].items.size(), dvitype_.fonts.size());
    for (const test::DvitypeFont& expected : dvitype_.fonts) {
      SCOPED_TRACE(expected.name);
      // Fonts are matched by their DVI number, so the two reports may list them in different
      // orders.
      const JsonValue* found = nullptr;
      for (const JsonValue& font : info["pk_fonts"].items)
        if (font["number"].Int() == expected.number) found = &font;
      ASSERT_NE(found, nullptr);
      EXPECT_EQ((*found)["name"].text, expected.name);
      EXPECT_EQ((*found)["scale"].Int(), expected.scale);
      const test::TfmFacts tfm = test::RunTftopl(expected.name);
      ASSERT_TRUE(tfm.ok);
      // Cut to 32 bits, so a checksum with its top bit set compares equal whether the JSON gives
      // it as signed or unsigned.
      EXPECT_EQ(std::uint32_t((*found)["checksum"].Int()), tfm.checksum);
      // The JSON value is in units of 2^-16 pt, so 10 pt is 655360. Rounding removes the small
      // error of the decimal number read from tftopl.
      EXPECT_EQ((*found)["design_size"].Int(), std::llround(tfm.designSizePoints * 65536));
    }
    EXPECT_TRUE(info["cc_fonts"].items.empty());
    EXPECT_EQ(info["dummy_font"].kind, JsonValue::Null);
  }

  TempDir dir_;
  std::string pkTemplate_;
  std::string dvi_;
  test::DvitypeReport dvitype_;
};

TEST_F(InfoAgainstDvitype, DviFileAgreesOnPagesAndFonts) {
  const JsonValue info = RunInfo(dvi_);
  ExpectAgreement(info);
  // TeX's units with \mag 1000 at 600 dpi.
  EXPECT_EQ(info["num"].Int(), 25400000);
  // 7227 * 65536: with num, this says that 7227 pt are 254 cm, and that one DVI unit is 1/65536
  // pt.
  EXPECT_EQ(info["den"].Int(), 473628672);
  EXPECT_EQ(info["mag"].Int(), 1000);
  // 600 pixels per inch, 72.27 pt per inch and 65536 units per pt give about 0.000127 pixels per
  // unit.
  EXPECT_NEAR(info["pixels_per_unit_x"].number, 600.0 / 72.27 / 65536, 1e-12);
}

// Page offsets count from the start of the DVI data and not of the archive, so the same dvitype
// report serves for both.
TEST_F(InfoAgainstDvitype, DbaArchiveGivesTheSamePagesAndFonts) {
  const std::string bytes = ReadFile(dvi_);
  DbaWriter archive;
  archive.SetDvi(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  archive.AddMember("PIC.BMF", std::vector<std::uint8_t>(40, 0));
  const std::string dba = dir_.Write("mixed.dba", archive.Bytes());
  const JsonValue fromDba = RunInfo(dba);
  ExpectAgreement(fromDba);
  const JsonValue fromDvi = RunInfo(dvi_);
  EXPECT_EQ(fromDba["fixed_x"].Int(), fromDvi["fixed_x"].Int());
  EXPECT_EQ(fromDba["comment"].text, fromDvi["comment"].text);
}

// -N selects by \count0 and not by page index: 7:8 marks indexes 1 and 2, though the document has
// just four pages.
TEST_F(InfoAgainstDvitype, PageListMarksSelectedPages) {
  // \count0 of the pages: 1 (roman i), 7, 8, -3.
  const JsonValue info = RunInfo(dvi_, {"-N7:8"});
  ASSERT_EQ(info["pages"].items.size(), 4u);
  EXPECT_FALSE(info["pages"][0]["selected"].boolean);
  EXPECT_TRUE(info["pages"][1]["selected"].boolean);
  EXPECT_TRUE(info["pages"][2]["selected"].boolean);
  EXPECT_FALSE(info["pages"][3]["selected"].boolean);
}

}  // namespace
}  // namespace zerevuviv
