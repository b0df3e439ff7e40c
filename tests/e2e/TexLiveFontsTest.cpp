// Fonts TeX Live already has: a PK file that TeX Live's trees hold is used
// where the PK tree has none, without starting makepk; the PK tree's own
// file still comes first. --info's path says which file was read.
#include <gtest/gtest.h>

#include "support/DviWriter.h"
#include "support/Json.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

TEST(TexLiveFonts, APkFileOfTexLivesTreesIsUsedBeforeTheGeneratorAndAfterThePkTree) {
  if (!test::HaveProgram("kpsewhich")) GTEST_SKIP() << "kpsewhich";
  // TeX Live ships cmr10 at 600 dpi (fonts/pk/ljfour/public/cm/dpi600).
  const test::ProcessResult where = test::RunProcess({"kpsewhich", "-mode=ljfour", "-format=pk", "cmr10.600pk"});
  if (where.exitCode != 0) GTEST_SKIP() << "this TeX Live has no cmr10 at 600 dpi";
  const std::string texLive = where.out.substr(0, where.out.find('\n'));
  TempDir dir;
  const std::string dvi = dir.Write("doc.dvi", MakeDvi());
  const std::vector<std::string> command = {test::BinDir() + "/zerevuviv-render", "-e", "-R600",
                                            "-P" + dir.File("PIXEL/DPI$d"), "--info", dvi};
  struct Case {
    const char* what;
    bool inPkTree;
  };
  for (const Case& c : {Case{"TeX Live's file", false}, Case{"the PK tree's file", true}}) {
    SCOPED_TRACE(c.what);
    if (c.inPkTree) {
      dir.MakeDir("PIXEL/DPI600");
      ASSERT_EQ(test::RunProcess({"cp", texLive, dir.File("PIXEL/DPI600/cmr10.PK")}).exitCode, 0);
    }
    const test::ProcessResult result = test::RunProcess(command, {"ZEREVUVIVOPTS="});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("makepk"), std::string::npos) << result.err;
    const test::JsonValue font = test::ParseJson(result.out)["pk_fonts"][0];
    EXPECT_EQ(font["name"].text, "cmr10");
    EXPECT_EQ(font["path"].text, c.inPkTree ? dir.File("PIXEL/DPI600/cmr10.PK") : texLive);
  }
}

}  // namespace
}  // namespace zerevuviv
