#include "AppTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include "options/OptionParser.h"

namespace zerevuviv::test {

std::string BuildProgramPath() { return std::string(ZEREVUVIV_BIN_DIR) + "/zerevuviv.EXE"; }

TFrameFixture::TFrameFixture(bool chinese, std::vector<std::string> arguments) {
  const std::string path = BuildProgramPath();
  std::vector<const char*> argv{path.c_str()};
  if (!chinese) argv.push_back("-e");
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  EXPECT_FALSE(ParseOptions(options_, int(argv.size()), argv.data()).has_value());
  window_ = std::make_unique<TMainWindow>(options_, path);
  QObject::connect(&window_->Platform(), &TQtPlatform::BoxShown, [this](QMessageBox* box) {
    boxes_.push_back({box->text().toStdString(), box->windowTitle().toStdString(), box->icon(),
                      box->standardButtons()});
    const bool question = box->standardButtons() & QMessageBox::Yes;
    box->done(question ? (answerYes_ ? QMessageBox::Yes : QMessageBox::No) : QMessageBox::Ok);
  });
  QObject::connect(window_.get(), &TMainWindow::CommandDispatched, [this](int number) { commands_.push_back(number); });
  window_->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
}

}  // namespace zerevuviv::test
