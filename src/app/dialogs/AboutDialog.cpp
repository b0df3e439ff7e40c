/*
 * Builds a modal box of two framed blocks of centred lines, the title above the credits, with one
 * OK button below. Run is the guarded way in: it takes a program-wide flag, builds the box on the
 * stack, runs it and gives the flag back. The constructor does not look at the flag, so a box made
 * directly is not counted.
 */
#include "dialogs/AboutDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "platform/ProgramVersion.h"

namespace zerevuviv {

namespace {

// The name and version in both languages and the build date.
std::vector<std::string> TitleLines() {
  return {ProgramNameAndVersion(false), ProgramNameAndVersion(true),
          BuildDateLine(false) + " / " + BuildDateLine(true)};
}

// Six English lines, then four Chinese ones.
const std::vector<std::string> CreditLines = {
    "ZEREVUVIV developers",
    "A previewer and printer",
    "for TeX's DVI output",
    "with Chinese text,",
    "built on Qt and FreeType",
    "Reports: see the README of the source",
    "ZEREVUVIV 开发者",
    "TeX DVI 文件的预览与打印程序",
    "中英文混排",
    "问题报告: 见源程序的 README",
};

// A black frame holding centred lines.
QFrame* FramedLines(QWidget* parent, const std::vector<std::string>& lines, int gapAfter) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::Box);
  auto* layout = new QVBoxLayout(frame);
  layout->setSpacing(0);
  for (int i = 0; i < int(lines.size()); ++i) {
    auto* label = new QLabel(QString::fromStdString(lines[std::size_t(i)]), frame);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    // gapAfter counts lines from 1: with 6 the gap opens after i = 5, between the English and the
    // Chinese credits; 0 matches no line, so the title block gets none.
    if (i + 1 == gapAfter) layout->addSpacing(10);
  }
  return frame;
}

bool AboutShowing = false;  // one box at a time, program-wide

}  // namespace

TAboutDialog::TAboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Author Information");
  auto* ok = new QPushButton("&OK", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &TAboutDialog::accept);

  auto* title = new QHBoxLayout;
  title->addStretch();
  title->addWidget(FramedLines(this, TitleLines(), 0));
  title->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(title);
  layout->addSpacing(8);
  layout->addWidget(FramedLines(this, CreditLines, 6));
  layout->addLayout(buttons);
}

bool TAboutDialog::Run(QWidget* parent) {
  if (AboutShowing) return false;
  AboutShowing = true;
  {
    // The inner scope destroys the box before the flag is cleared, so Run cannot start a second
    // box while this one still exists.
    TAboutDialog box(parent);
    box.exec();
  }
  AboutShowing = false;
  return true;
}

}  // namespace zerevuviv
