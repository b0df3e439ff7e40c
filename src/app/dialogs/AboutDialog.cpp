#include "dialogs/AboutDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zerevuviv {

namespace {

const char* const TitleLines[] = {"VELORA DVI Previewer for Windows, v1.2pl8", "January, 1998"};

// Six English lines, then four Chinese ones.
const char* const CreditLines[] = {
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
QFrame* FramedLines(QWidget* parent, const char* const* lines, int count, int gapAfter) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::Box);
  auto* layout = new QVBoxLayout(frame);
  layout->setSpacing(0);
  for (int i = 0; i < count; ++i) {
    auto* label = new QLabel(QString::fromUtf8(lines[i]), frame);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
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
  title->addWidget(FramedLines(this, TitleLines, 2, 0));
  title->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(title);
  layout->addSpacing(8);
  layout->addWidget(FramedLines(this, CreditLines, int(std::size(CreditLines)), 6));
  layout->addLayout(buttons);
}

bool TAboutDialog::Run(QWidget* parent) {
  if (AboutShowing) return false;
  AboutShowing = true;
  {
    TAboutDialog box(parent);
    box.exec();
  }
  AboutShowing = false;
  return true;
}

}  // namespace zerevuviv
