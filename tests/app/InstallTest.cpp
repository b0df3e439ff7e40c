// cmake --install puts the programs together with their fonts, links to them
// on the PATH, the desktop entry for DVI files and the icon in their places,
// and the installed programs run from the links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Install, PutsProgramsFontsDesktopEntryAndIconInTheirPlaces) {
  TempDir prefix;
  const std::string buildDir = std::string(ZEREVUVIV_BIN_DIR) + "/..";
  const test::ProcessResult install = test::RunProcess({"cmake", "--install", buildDir, "--prefix", prefix.Path()});
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
  const fs::path root = prefix.Path();
  for (const char* program : {"zerevuviv", "zerevuviv-render", "makepk", "hzfont", "cctex", "bmftool"}) {
    SCOPED_TRACE(program);
    EXPECT_TRUE(fs::is_regular_file(root / "lib/zerevuviv" / program));
    ASSERT_TRUE(fs::is_symlink(root / "bin" / program));
    EXPECT_EQ(fs::canonical(root / "bin" / program), fs::canonical(root / "lib/zerevuviv" / program));
  }
  EXPECT_TRUE(fs::is_regular_file(root / "lib/zerevuviv/HZFONTS/ccfonts.def"));
  const std::string entry = ReadText(root / "share/applications/zerevuviv.desktop");
  EXPECT_NE(entry.find("MimeType=application/x-dvi;"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Exec=zerevuviv %f"), std::string::npos);
  EXPECT_NE(entry.find("Icon=zerevuviv"), std::string::npos);
  for (const char* size : {"16x16", "48x48", "256x256"})
    EXPECT_TRUE(fs::is_regular_file(root / "share/icons/hicolor" / size / "apps/zerevuviv.png")) << size;

  // Run through its link, a program finds the Chinese fonts installed beside
  // it (the PK fonts are the build's, so that none need making here).
  const std::string sample = buildDir + "/examples/sample.dvi";
  const test::ProcessResult info =
      test::RunProcess({(root / "bin/zerevuviv-render").string(), "-e", "-P" + buildDir + "/bin/PIXEL/DPI$d", "--info",
                        sample},
                       {"ZEREVUVIVOPTS="});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find((fs::canonical(root) / "lib/zerevuviv/HZFONTS").string()), std::string::npos);
}

}  // namespace
}  // namespace zerevuviv
