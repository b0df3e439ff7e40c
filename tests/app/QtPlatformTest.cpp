// The core's three ways of speaking to the user, on the desktop: the error
// box, the question box and the title.
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/Messenger.h"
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
    TQtPlatform platform(&window);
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

}  // namespace
}  // namespace zerevuviv
