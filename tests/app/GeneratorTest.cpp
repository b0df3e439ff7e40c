// A missing PK font starts the generator without freezing the window; when
// it has made the font, the document shows by itself.
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppTestSupport.h"
#include "core/session/SessionFixture.h"
#include "view/PageView.h"

namespace zerevuviv {
namespace {

class GeneratorTest : public SessionFixture {
 protected:
  // A generator beside the program that makes cmr10 after a moment, as
  // makepk would, from a font prepared out of the PK tree.
  std::string ProgramWithGenerator() {
    const std::string made = WritePk("cmr10", {'A', 'B'});
    std::filesystem::rename(made, dir.File("cmr10.ready"));
    const std::string script = dir.Write(
        "bin/makepk", "#!/bin/sh\nsleep 0.4\ncp '" + dir.File("cmr10.ready") + "' '" + made + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return dir.File("bin/zerevuviv.EXE");
  }

  std::unique_ptr<test::TFrameFixture> Frame(const std::string& programPath, const std::string& leaveOpen) {
    return std::make_unique<test::TFrameFixture>(
        false,
        std::vector<std::string>{"-P" + dir.Path() + "/PIXEL/DPI$d", "-I" + dir.Path() + "/HZFONTS", DocumentPath()},
        programPath, leaveOpen);
  }
};

// Nobody clicks OK: the box goes when the generator has finished, and the
// loading goes on with the new font.
TEST_F(GeneratorTest, TheWaitingBoxClosesItselfWhenTheGeneratorEnds) {
  WriteDocument(Document({1, 2}));
  auto frame = Frame(ProgramWithGenerator(), "Running");
  TMainWindow& window = frame->Window();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().HasDocument(); }, 10000));
  ASSERT_EQ(frame->Boxes().size(), 1u);
  EXPECT_NE(frame->Boxes()[0].text.find("Running \"" + dir.File("bin/makepk") + "\" to generate missing PK fonts."),
            std::string::npos)
      << frame->Boxes()[0].text;
  EXPECT_EQ(window.windowTitle().toStdString(), "doc.dvi - Page 1");
}

// OK clicked at once: the font is not there yet and the document cannot be
// opened; once the generator has made it, the document opens by itself.
TEST_F(GeneratorTest, ADocumentThatFailedForItsFontsOpensWhenTheGeneratorEnds) {
  WriteDocument(Document({1, 2}));
  auto frame = Frame(ProgramWithGenerator(), "");
  TMainWindow& window = frame->Window();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Boxes().size() >= 2; }, 5000));
  EXPECT_FALSE(window.View().HasDocument());
  EXPECT_EQ(frame->Boxes()[1].caption, "Error message");
  EXPECT_NE(frame->Boxes()[1].text.find("cmr10"), std::string::npos) << frame->Boxes()[1].text;
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().HasDocument(); }, 10000));
  EXPECT_EQ(window.View().Session().PageIndex(), 0);
  EXPECT_EQ(frame->Boxes().size(), 2u);
}

// A generator that cannot be started is reported once; nothing waits for it.
TEST_F(GeneratorTest, AGeneratorThatCannotStartIsReported) {
  WriteDocument(Document({1, 2}));
  dir.MakeDir("nobin");
  std::filesystem::remove(dir.File("PIXEL/DPI600/cmr10.PK"));
  auto frame = Frame(dir.File("nobin/zerevuviv.EXE"), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->Boxes().empty(); }, 5000));
  EXPECT_EQ(frame->Boxes()[0].text,
            "Cannot execute \"" + dir.File("nobin/makepk") + "\", error code=2.");
  QTest::qWait(300);
  EXPECT_FALSE(frame->Window().View().HasDocument());
  EXPECT_FALSE(frame->Window().Platform().ProgramRunning());
}

}  // namespace
}  // namespace zerevuviv
