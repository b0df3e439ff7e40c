/*
 * Checks when the program that makes missing PK fonts is started, with which arguments, and what
 * the user is told. Most tests use the scripted platform, which records starts and boxes and can
 * run a callback in place of the generator; one uses the headless platform to meet a real failed
 * start. The callback or the start result has to be set before the document is loaded. A load
 * starts the generator at most once, however many fonts are missing, and then searches for the
 * fonts again.
 */
#include "fonts/PkGenerator.h"

#include <cstdio>

#include "FontFixture.h"
#include "platform/FileAccess.h"
#include "platform/HeadlessPlatform.h"

namespace zerevuviv {
namespace {

const GlyphArt Dot = {"*"};

using PkGeneratorTest = TFontFixture;

// None of the three exists until a test writes it, so a first load finds all of them missing
// together.
const std::vector<TFontUse> ThreeFonts = {{"cmr10", {'A'}}, {"cmbx10", {'A'}}, {"cmti10", {'A'}}};

TEST_F(PkGeneratorTest, StartsOnceForAllMissingFontsWithTheDocumentsArguments) {
  // Plays the generator: the files appear during the start, so only a search made after it can
  // find them.
  platform.OnStart([&](const std::vector<std::string>&) {
    for (const TFontUse& font : ThreeFonts) WritePk(font.name, {PkChar('A', Dot)});
  });
  ASSERT_EQ(OpenAndLoad(MakeFontDocument(ThreeFonts)), 0) << platform.LastBoxText();

  ASSERT_EQ(platform.Starts().size(), 1u);
  const std::string generator = dir.Path() + "/makepk";
  // The arguments are a list and not a command line, so nothing is quoted. The template is passed
  // with $d unexpanded, because the generator has to fill in the resolution itself.
  const std::vector<std::string> expected = {generator, "-C", "-E", "-Q", "-R600.00x600.00", "-M1000",
                                             "-P" + dir.Path() + "/PIXEL/DPI$d/", dir.Path() + "/paper.dvi"};
  EXPECT_EQ(platform.Starts()[0], expected);
  // Only the notice about the run is shown; success adds no second box.
  ASSERT_EQ(platform.Boxes().size(), 1u);
  const ScriptedPlatform::Box& box = platform.Boxes()[0];
  EXPECT_EQ(box.text, "Running \"" + generator +
                          "\" to generate missing PK fonts.\n\n"
                          "This box closes by itself when the program has finished.");
  EXPECT_EQ(box.caption, "");
  EXPECT_EQ(box.buttons, TBoxButtons::Ok);
  for (std::size_t f = 0; f < ThreeFonts.size(); ++f) EXPECT_EQ(Art(f, 'A'), Dot) << ThreeFonts[f].name;
}

TEST_F(PkGeneratorTest, FontStillMissingAfterTheRunFailsWithoutASecondRun) {
  platform.OnStart([&](const std::vector<std::string>&) {
    WritePk("cmr10", {PkChar('A', Dot)});
    WritePk("cmbx10", {PkChar('A', Dot)});
  });
  EXPECT_EQ(OpenAndLoad(MakeFontDocument(ThreeFonts)), 1);
  EXPECT_EQ(platform.Starts().size(), 1u);
  // The notice about the run and then the failure. The failure names the path at 601 dpi, the last
  // of the three resolutions searched.
  EXPECT_EQ(platform.Boxes().size(), 2u);
  EXPECT_EQ(platform.LastBoxText(), "Cannot load \"" + PkPath("cmti10", 601) + "\"");
  EXPECT_FALSE(document.IsOpen);

  // The next loading runs it again.
  platform.Clear();
  // Writes only cmti10, since the other two are still on disk from the first run. At 599 dpi it is
  // found just as well.
  platform.OnStart([&](const std::vector<std::string>&) { WritePk("cmti10", {PkChar('A', Dot)}, 599); });
  // Clear emptied the record of starts, so the count of 1 below belongs to this load alone.
  EXPECT_EQ(OpenAndLoad(MakeFontDocument(ThreeFonts)), 0) << platform.LastBoxText();
  EXPECT_EQ(platform.Starts().size(), 1u);
}

TEST_F(PkGeneratorTest, FailedStartIsReportedOnceAndTheDocumentIsNotOpened) {
  struct Case {
    std::int16_t chinese;
    std::string text;  // with the generator path for %s
  };
  const std::vector<Case> cases = {
      {0, "Cannot execute \"%s\", error code=2."},
      {1, "程序\"%s\"执行失败, 错误码=2."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TFontSetup setup;
    setup.options.Chinese = c.chinese;
    // The result of the start is the error code in the message: 2 here becomes "error code=2" in
    // either language.
    setup.platform.SetStartResult(2);
    EXPECT_EQ(setup.OpenAndLoad(MakeFontDocument(ThreeFonts)), 1);
    EXPECT_FALSE(setup.document.IsOpen);
    // The failed start is the only message: neither the notice about a run nor a "Cannot load" for
    // any of the three fonts goes with it.
    ASSERT_EQ(setup.platform.Boxes().size(), 1u);
    EXPECT_EQ(setup.platform.Boxes()[0].text, Format(c.text.c_str(), (setup.dir.Path() + "/makepk").c_str()));
    EXPECT_EQ(setup.platform.Boxes()[0].caption, "");
    EXPECT_EQ(setup.platform.Starts().size(), 1u);
  }
}

TEST_F(PkGeneratorTest, ArgumentsFollowResolutionMagnificationTemplateAndName) {
  struct Case {
    std::uint32_t mag;
    double resX, resY;
    std::string fileName;
    std::string resolution, magnification, documentArgument;
  };
  // A magnification of 0 is passed as 1000, and resolutions are rounded to two decimals, 360.126
  // to 360.13. A name with blanks and shell characters stays one unchanged argument, while one
  // that begins with a dash gets "./" so that it cannot be read as an option.
  const std::vector<Case> cases = {
      {1000, 600, 600, "/d/paper.dvi", "-R600.00x600.00", "-M1000", "/d/paper.dvi"},
      {0, 600, 600, "paper.dvi", "-R600.00x600.00", "-M1000", "paper.dvi"},
      {1200, 300.5, 360.126, "a b;$(x).dvi", "-R300.50x360.13", "-M1200", "a b;$(x).dvi"},
      {2000, 600, 600, "-x.dvi", "-R600.00x600.00", "-M2000", "./-x.dvi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    TFontSetup setup;
    setup.options.ResX = c.resX;
    setup.options.ResY = c.resY;
    setup.options.PkPathTemplate = "/fonts/DPI$d/";
    setup.document.File.Mag = c.mag;
    setup.document.File.FileName = c.fileName;
    const std::string dvi = setup.dir.Write("open.dvi", MakeFontDocument({TFontUse()}));
    // The fields are filled by hand and RunPkGenerator is called directly, so the reader is opened
    // here just to show below that the run closes it.
    ASSERT_TRUE(setup.document.File.Reader.Open(dvi));

    EXPECT_EQ(RunPkGenerator(setup.document), 0);
    EXPECT_FALSE(setup.document.File.Reader.IsOpen());
    ASSERT_EQ(setup.platform.Starts().size(), 1u);
    const std::vector<std::string> expected = {setup.dir.Path() + "/makepk", "-C", "-E", "-Q", c.resolution,
                                               c.magnification, "-P/fonts/DPI$d/", c.documentArgument};
    EXPECT_EQ(setup.platform.Starts()[0], expected);
  }
}

TEST_F(PkGeneratorTest, WithoutAGeneratorBesideTheProgramTheStartFails) {
  std::FILE* errors = std::tmpfile();
  ASSERT_NE(errors, nullptr);
  THeadlessPlatform headless(errors);
  // The program's path lies in the test directory, where no makepk was written, so the start fails
  // with 2, the system's code for a missing file.
  TDocumentSession headlessSession(headless, options, dir.File("zerevuviv.EXE"));
  const std::string dvi = dir.Write("paper.dvi", MakeFontDocument({TFontUse()}));
  EXPECT_EQ(headlessSession.LoadDocument(dvi), 1);
  EXPECT_FALSE(headlessSession.Document().IsOpen);
  std::rewind(errors);
  std::string shown;
  // The character is kept in an int so that EOF stays distinct from every byte value.
  for (int ch; (ch = std::fgetc(errors)) != EOF;) shown += char(ch);
  std::fclose(errors);
  EXPECT_NE(shown.find("Cannot execute \"" + dir.Path() + "/makepk\", error code=2."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Cannot load"), std::string::npos) << shown;
}

// Whatever follows the last slash or backslash is replaced by makepk, and the separator is kept,
// even at the root. A path without a directory falls back to ExecutableDir, whose result already
// ends in a separator.
TEST(PkGeneratorPathTest, LiesInTheProgramsDirectory) {
  EXPECT_EQ(PkGeneratorPath("/opt/zerevuviv/zerevuviv.EXE"), "/opt/zerevuviv/makepk");
  EXPECT_EQ(PkGeneratorPath("C:\\TEX\\ZEREVUVIV.EXE"), "C:\\TEX\\makepk");
  EXPECT_EQ(PkGeneratorPath("/zerevuviv.EXE"), "/makepk");
  // Never one in the working directory.
  EXPECT_EQ(PkGeneratorPath("zerevuviv.EXE"), ExecutableDir() + "makepk");
  EXPECT_EQ(PkGeneratorPath(""), ExecutableDir() + "makepk");
}

}  // namespace
}  // namespace zerevuviv
