// kpathsea's font search: names from a document are names, never paths or
// expansions, and what it finds lies in its own search path.
#include "platform/TexFontFinder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TempDir.h"
#include "support/VfWriter.h"

namespace zerevuviv {
namespace {

// A VF file outside every font tree, and names that make kpathsea reach it
// by the variables, braces and home directory it expands.
TEST(TexFontFinder, NamesThatKpathseaWouldExpandAreNotLookedUp) {
  TempDir dir;
  VfWriter vf;
  vf.Preamble().Post();
  dir.Write("evil.vf", vf.Bytes());
  // The search itself sets MAKETEX_MODE=/; HOME and a variable of our own point at the directory.
  TTexFontFinder& fonts = KpathseaFonts();
  setenv("ZEREVUVIV_TEST_DIR", dir.Path().c_str(), 1);
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", dir.Path().c_str(), 1);
  std::string viaMode;  // /tmp/zerevuviv-test-XXXXXX/evil with every "/" as ${MAKETEX_MODE}
  for (const char c : dir.Path() + "/evil") viaMode += c == '/' ? std::string("${MAKETEX_MODE}") : std::string(1, c);
  for (const std::string& name : {viaMode, std::string("$ZEREVUVIV_TEST_DIR${MAKETEX_MODE}evil"),
                                  std::string("~${MAKETEX_MODE}evil"), std::string("{$ZEREVUVIV_TEST_DIR}$MAKETEX_MODE{evil}"),
                                  std::string("!!evil"), std::string("a,evil"), std::string("a;evil"), dir.Path() + "/evil"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fonts.FindVf(name), "");
    EXPECT_EQ(fonts.FindPk(name, 599), "");
  }
  setenv("HOME", home.c_str(), 1);
  // A plain name is still found in the TeX trees.
  const std::string times = fonts.FindVf("ptmr7t");
  EXPECT_NE(times.find("/ptmr7t.vf"), std::string::npos) << times;
}

TEST(TexFontFinder, AFileFoundLiesInTheSearchPath) {
  const std::string searchPath = ".:!!/usr/share/texmf/fonts/vf//:/home/u/texmf/fonts/vf:/var/fonts/pk//modeless//";
  struct Case {
    const char* path;
    bool inside;
  };
  const Case cases[] = {
      {"./ptmr7t.vf", true},
      {"ptmr7t.vf", true},
      {"./sub/ptmr7t.vf", false},
      {"/usr/share/texmf/fonts/vf/adobe/times/ptmr7t.vf", true},
      {"/usr/share/texmf/fonts/vfx/ptmr7t.vf", false},
      {"/usr/share/texmf/fonts/vf/../../../../etc/passwd", false},
      {"/home/u/texmf/fonts/vf/x.vf", true},
      {"/home/u/texmf/fonts/vf/sub/x.vf", false},
      {"/var/fonts/pk/ljfour/cmr10.600pk", true},
      {"/etc/passwd.599pk", false},
      {"/tmp/evil.vf", false},
      {"../evil.vf", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LiesInSearchPath(c.path, searchPath), c.inside) << c.path;
}

}  // namespace
}  // namespace zerevuviv
