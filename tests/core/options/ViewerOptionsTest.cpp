/*
 * Pins how names are derived from a path by text alone, with slashes, backslashes and drive colons
 * all ending the directory part.
 */
#include "options/ViewerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zerevuviv {
namespace {

// The directory keeps its closing separator, so a file name can be appended directly. The variable
// is the upper-cased base name plus OPTS, and an empty path still gives "INI" and "OPTS".
TEST(ProgramIdentity, DerivedNames) {
  const struct {
    std::string program, dir, optionsFile, variable;
  } cases[] = {
      {"/x/bin/zerevuviv.EXE", "/x/bin/", "/x/bin/zerevuviv.INI", "ZEREVUVIVOPTS"},
      {"C:\\TOOLS\\dv.exe", "C:\\TOOLS\\", "C:\\TOOLS\\dv.INI", "DVOPTS"},
      {"C:zv.exe", "C:", "C:zv.INI", "ZVOPTS"},
      {"/a.b/Zv.Exe", "/a.b/", "/a.b/Zv.INI", "ZVOPTS"},
      {"zerevuviv.EXE", "", "zerevuviv.INI", "ZEREVUVIVOPTS"},
      {"", "", "INI", "OPTS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(ProgramDirOf(c.program), c.dir);
    EXPECT_EQ(OptionsFilePathOf(c.program), c.optionsFile);
    EXPECT_EQ(OptionsVariableOf(c.program), c.variable);
  }
}

// Unlike ProgramDirOf, this turns backslashes into slashes and drops the closing separator, except
// where it is the whole directory.
TEST(DocumentDirOf, DirectoryPartForTheOpenDialog) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:FILE", "C:"},                        // a drive colon stays
      {"\\FILE", "/"},                          // a leading separator stays
      {"/paper.dvi", "/"},
      {"a\\b\\paper.dvi", "a/b"},
      {"/home/u/paper.dvi", "/home/u"},
      {"C:\\TEX\\paper.dvi", "C:/TEX"},
      {"paper.dvi", ""},
      {"", ""},
  };
  for (const auto& [name, dir] : cases) EXPECT_EQ(DocumentDirOf(name), dir) << "for \"" << name << "\"";
}

}  // namespace
}  // namespace zerevuviv
