// The core's three ways of speaking to the user, on the desktop: the error
// box, the question box and the title.
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "base/Messenger.h"
#include "platform/QtPlatform.h"

namespace zerevuviv {
namespace {

struct TSeenBox {
  std::string caption, text;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
};

TEST(QtPlatform, ErrorsAndQuestionsAreBoxesWithTheCaptionsIconsAndButtonsOfTheLanguage) {
  struct Case {
    bool chinese;
    std::string errorCaption, warningCaption, question;
  };
  const std::vector<Case> cases = {
      {false, "Error message", "Warning", "Warning: Bad font\n\nContinue?"},
      {true, "错误信息", "报警", "坏字库\n\n是否继续?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chinese ? "Chinese" : "English");
    QWidget window;
    TQtPlatform platform(&window, c.chinese);
    TViewerOptions options;
    options.Chinese = c.chinese ? 1 : 0;
    TMessenger messenger(platform, options);
    std::vector<TSeenBox> seen;
    QMessageBox::StandardButton answer = QMessageBox::No;
    QObject::connect(&platform, &TQtPlatform::BoxShown, [&](QMessageBox* box) {
      seen.push_back({box->windowTitle().toStdString(), box->text().toStdString(), box->icon(), box->standardButtons()});
      EXPECT_EQ(box->parentWidget(), &window);
      box->done(box->standardButtons() & QMessageBox::Yes ? answer : QMessageBox::Ok);
    });

    messenger.ShowError(TMessage("无法打开", "Cannot open"));
    EXPECT_EQ(messenger.Warn(TMessage("坏字库", "Bad font"), true), 0);
    answer = QMessageBox::Yes;
    EXPECT_EQ(messenger.Warn(TMessage("坏字库", "Bad font"), true), 1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].caption, c.errorCaption);
    EXPECT_EQ(seen[0].text, c.chinese ? "无法打开" : "Cannot open");
    EXPECT_EQ(seen[0].icon, QMessageBox::Information);
    EXPECT_EQ(seen[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(seen[1].caption, c.warningCaption);
    EXPECT_EQ(seen[1].text, c.question);
    EXPECT_EQ(seen[1].icon, QMessageBox::Question);
    EXPECT_EQ(seen[1].buttons, QMessageBox::Yes | QMessageBox::No);

    // Progress and notices go to the title at once, without a box.
    messenger.ShowProgress(TMessage("扫描第3页", "Scanning page 3"));
    EXPECT_EQ(window.windowTitle().toStdString(), c.chinese ? "扫描第3页" : "Scanning page 3");
    EXPECT_EQ(messenger.Warn(TMessage("坏字库", "Bad font"), false), 1);
    EXPECT_EQ(window.windowTitle().toStdString(), c.chinese ? "坏字库" : "Warning: Bad font");
    EXPECT_EQ(platform.Title(), window.windowTitle().toStdString());
    EXPECT_EQ(seen.size(), 3u);
  }
}

// A document's name or comment may hold anything: boxes and the title show
// control bytes and broken UTF-8 escaped, and markup as the characters it is.
TEST(QtPlatform, TextsFromDocumentsAreShownPrintableAndPlain) {
  QWidget window;
  TQtPlatform platform(&window, false);
  std::vector<TSeenBox> seen;
  Qt::TextFormat format = Qt::AutoText;
  QObject::connect(&platform, &TQtPlatform::BoxShown, [&](QMessageBox* box) {
    seen.push_back({box->windowTitle().toStdString(), box->text().toStdString(), box->icon(), box->standardButtons()});
    format = box->textFormat();
    box->done(QMessageBox::Ok);
  });
  platform.MessageBox("<b>bad\x1b]0;x\x07</b>.dvi\nline 2 \xff 中", "cap\ttion", TBoxIcon::Information, TBoxButtons::Ok);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "<b>bad\\x1B]0;x\\x07</b>.dvi\nline 2 \\xFF 中");
  EXPECT_EQ(seen[0].caption, "cap\\x09tion");
  EXPECT_EQ(format, Qt::PlainText);
  platform.SetTitle("doc\xc2\x9b.dvi - Page 1");  // a C1 control in UTF-8
  EXPECT_EQ(window.windowTitle().toStdString(), "doc\\xC2\\x9B.dvi - Page 1");
}

// Qt names the standard buttons in English whatever the language; the
// frame's boxes use the program's own texts.
TEST(QtPlatform, TheFramesBoxesNameTheirButtonsInTheProgramsLanguage) {
  using Texts = std::vector<std::string>;
  for (bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    test::TFrameFixture frame(chinese);
    TMessenger messenger(frame.Window().Platform(), frame.Options());
    messenger.ShowError(TMessage("无法打开", "Cannot open"));
    messenger.Warn(TMessage("坏字库", "Bad font"), true);
    ASSERT_EQ(frame.Boxes().size(), 2u);
    EXPECT_EQ(frame.Boxes()[0].buttonTexts, Texts{chinese ? "确定(&O)" : "&OK"});
    Texts question = frame.Boxes()[1].buttonTexts;
    std::sort(question.begin(), question.end());
    const Texts yesNo = chinese ? Texts{"否(&N)", "是(&Y)"} : Texts{"&No", "&Yes"};
    EXPECT_EQ(question, yesNo);
  }
}

}  // namespace
}  // namespace zerevuviv

namespace zerevuviv {
namespace {

// While a document is read, a progress text for each of hundreds of pages
// would keep the window manager busy; the window shows the first at once,
// then one every TitleIntervalMs, and the last as the reading ends.
TEST(QtPlatform, ProgressTextsWhileReadingReachTheWindowThinnedOutAndTheLastAtOnce) {
  QWidget window;
  TQtPlatform platform(&window);
  std::vector<std::string> shown;
  QObject::connect(&window, &QWidget::windowTitleChanged,
                   [&](const QString& title) { shown.push_back(title.toStdString()); });
  platform.SetTitle("doc.dvi - Page 1");
  platform.HoldTitles(true);
  for (int page = 1; page <= 300; ++page) platform.SetTitle("Scanning page " + std::to_string(page));
  EXPECT_EQ(platform.Title(), "Scanning page 300");
  platform.HoldTitles(false);
  ASSERT_GE(shown.size(), 3u);
  EXPECT_LT(shown.size(), 20u) << "a burst of 300 within a few intervals";
  EXPECT_EQ(shown[1], "Scanning page 1");
  EXPECT_EQ(shown.back(), "Scanning page 300");
  // Without a reading every title shows at once.
  const std::size_t before = shown.size();
  platform.SetTitle("doc.dvi - Page 2");
  platform.SetTitle("doc.dvi - Page 3");
  EXPECT_EQ(window.windowTitle().toStdString(), "doc.dvi - Page 3");
  EXPECT_EQ(shown.size(), before + 2);
  // A held title that is not followed by the end of the reading still comes.
  platform.HoldTitles(true);
  platform.SetTitle("Scanning page 1");
  EXPECT_EQ(window.windowTitle().toStdString(), "Scanning page 1");
  platform.SetTitle("Scanning page 2");
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.windowTitle().toStdString() == "Scanning page 2"; }, 2000));
  platform.HoldTitles(false);
}

}  // namespace
}  // namespace zerevuviv
