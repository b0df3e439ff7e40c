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
  // A generator beside the program that makes cmr10, as makepk would, from
  // a font prepared out of the PK tree: after a moment, or, when it `waits`,
  // once the test lets it finish (at the latest after a minute), so that
  // however slowly the machine runs the window sees the font missing first.
  std::string ProgramWithGenerator(bool waits) {
    const std::string made = WritePk("cmr10", {'A', 'B'});
    std::filesystem::rename(made, dir.File("cmr10.ready"));
    const std::string wait = waits ? "i=0\nwhile [ ! -e '" + dir.File("finish") +
                                         "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                                   : "sleep 0.4\n";
    const std::string script =
        dir.Write("bin/makepk", "#!/bin/sh\n" + wait + "cp '" + dir.File("cmr10.ready") + "' '" + made + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return dir.File("bin/zerevuviv.EXE");
  }
  void LetTheGeneratorFinish() { dir.Write("finish", std::string()); }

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
  auto frame = Frame(ProgramWithGenerator(false), "Running");
  TMainWindow& window = frame->Window();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().HasDocument(); }, 30000));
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
  auto frame = Frame(ProgramWithGenerator(true), "");
  TMainWindow& window = frame->Window();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame->Boxes().size() >= 2; }, 30000));
  EXPECT_FALSE(window.View().HasDocument());
  EXPECT_EQ(frame->Boxes()[1].caption, "Error message");
  EXPECT_NE(frame->Boxes()[1].text.find("cmr10"), std::string::npos) << frame->Boxes()[1].text;
  LetTheGeneratorFinish();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.View().HasDocument(); }, 30000));
  EXPECT_EQ(window.View().Session().PageIndex(), 0);
  EXPECT_EQ(frame->Boxes().size(), 2u);
}

// A generator that cannot be started is reported once; nothing waits for it.
TEST_F(GeneratorTest, AGeneratorThatCannotStartIsReported) {
  WriteDocument(Document({1, 2}));
  dir.MakeDir("nobin");
  std::filesystem::remove(dir.File("PIXEL/DPI600/cmr10.PK"));
  auto frame = Frame(dir.File("nobin/zerevuviv.EXE"), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->Boxes().empty(); }, 30000));
  EXPECT_EQ(frame->Boxes()[0].text,
            "Cannot execute \"" + dir.File("nobin/makepk") + "\", error code=2.");
  QTest::qWait(300);
  EXPECT_FALSE(frame->Window().View().HasDocument());
  EXPECT_FALSE(frame->Window().Platform().ProgramRunning());
}

}  // namespace
}  // namespace zerevuviv
