// The dialog commands of the frame on a real document: what each dialog
// starts with, what its answer does to the options, the page and the zoom,
// the messages in both languages, the options file and the TrueType
// assignment file beside the program, and the ruler of the page view.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "AppTestSupport.h"
#include "PrintTestSupport.h"
#include "core/session/SessionFixture.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/CjkFontChooser.h"
#include "dialogs/InputDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/PageDialog.h"
#include "dialogs/TrueTypeDialog.h"
#include "frame/Commands.h"
#include "render/GreyPalette.h"
#include "view/PageView.h"

namespace zerevuviv {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Pixels neither white nor black.
int GreyPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const int grey = qGray(image.pixel(x, y));
      count += grey > 0 && grey < 255 && qRed(image.pixel(x, y)) == qBlue(image.pixel(x, y));
    }
  }
  return count;
}

class DialogCommandsTest : public SessionFixture {
 protected:
  // cmr10 with an "A" of 60 x 60 pixels in a one-pixel checker pattern, so
  // that the reduced page shows grey levels.
  DialogCommandsTest() {
    PkCharacter checker;
    checker.code = 'A';
    for (int row = 0; row < 60; ++row) {
      std::string line;
      for (int column = 0; column < 60; ++column) line += (row + column) % 2 == 0 ? '*' : '.';
      checker.art.push_back(line);
    }
    PkWriter pk;
    pk.Preamble();
    pk.Character(checker);
    pk.Post();
    dir.Write("PIXEL/DPI600/cmr10.PK", pk.Bytes());
  }
  // A frame whose program, options file, assignment file and fonts all lie
  // in this test's directory, showing doc.dvi.
  // `programDir`, when given, holds the program (and so its options and
  // assignment files) instead.
  test::TFrameFixture& Frame(bool chinese, std::vector<std::string> arguments = {}, std::string programDir = "") {
    arguments.push_back("-P" + dir.Path() + "/PIXEL/DPI$d");
    arguments.push_back("-I" + dir.Path() + "/HZFONTS");
    if (programDir.empty()) programDir = dir.Path();
    frame_ = std::make_unique<test::TFrameFixture>(chinese, arguments, programDir + "/zerevuviv.EXE");
    QObject::connect(&frame_->Window(), &QWidget::windowTitleChanged,
                     [this](const QString& title) { titles_.push_back(title.toStdString()); });
    return *frame_;
  }
  void Open(const std::vector<std::int32_t>& count0) {
    WriteDocument(Document(count0));
    QTest::qWait(20);  // the first paint has looked for a start document
    View().OpenFile(DocumentPath());
    ASSERT_TRUE(View().HasDocument());
    QTest::qWait(20);
    frame_->ClearRecords();
    titles_.clear();
  }
  // Opens the document as the program's start document, so that the page
  // filter of the command line holds (the open dialog would drop it).
  void OpenAtStart(bool chinese, const std::vector<std::int32_t>& count0, std::vector<std::string> arguments) {
    WriteDocument(Document(count0));
    arguments.push_back(DocumentPath());
    Frame(chinese, arguments);
    for (int i = 0; i < 100 && !View().HasDocument(); ++i) QTest::qWait(10);
    ASSERT_TRUE(View().HasDocument());
    frame_->ClearRecords();
    titles_.clear();
  }
  TPageView& View() { return frame_->Window().View(); }
  TDocumentSession& Session() { return View().Session(); }
  // Runs the command; its dialog goes to `answer` as a `TDialog`.
  // `dialogs`: how many times it is shown.
  template <class TDialog>
  void Run(int command, std::function<void(TDialog&)> answer, int dialogs = 1) {
    dialogsSeen_ = 0;
    frame_->AnswerDialogs([this, answer](QDialog& shown) {
      auto* dialog = qobject_cast<TDialog*>(&shown);
      ++dialogsSeen_;
      if (dialog == nullptr) {
        ADD_FAILURE() << "another dialog: " << shown.metaObject()->className();
        shown.reject();
        return;
      }
      answer(*dialog);
      if (shown.isVisible()) shown.reject();
    });
    frame_->Window().Dispatch(command);
    EXPECT_EQ(dialogsSeen_, dialogs);
  }
  bool Reread() const {
    for (const std::string& title : titles_) {
      if (title.find("Scanning page") == 0 || title.find("扫描第") == 0) return true;
    }
    return false;
  }
  std::string LastBox() const { return frame_->Boxes().empty() ? "" : frame_->Boxes().back().text; }

  std::unique_ptr<test::TFrameFixture> frame_;
  std::vector<std::string> titles_;
  int dialogsSeen_ = 0;
};

// --- Options ------------------------------------------------------------------

// Fills the options dialog's fields and presses OK.
std::function<void(TOptionsDialog&)> TypeOptions(QString resolution, QString gamma, bool save = false) {
  return [=](TOptionsDialog& dialog) {
    dialog.findChild<QComboBox*>("resolution")->setCurrentText(resolution);
    dialog.findChild<QLineEdit*>("gamma")->setText(gamma);
    dialog.findChild<QCheckBox*>("save")->setChecked(save);
    dialog.accept();
  };
}

TEST_F(DialogCommandsTest, AGammaChangeRecoloursAndRepaintsWithoutReadingAgain) {
  Frame(false);
  Open({1, 2});
  QSignalSpy painted(&View(), &TPageView::PagePainted);
  const QImage before = test::ViewImage(frame_->Window());
  Run<TOptionsDialog>(CmOptions, TypeOptions("600", "2.5"));
  EXPECT_EQ(frame_->Options().Gamma, 2.5);
  const TDib* band = Session().Renderer().BandDib();
  ASSERT_NE(band, nullptr);
  std::vector<TRgbColor> ramp;
  FillGreyRamp(ramp, int(band->colors.size()), 2.5);
  ASSERT_EQ(band->colors.size(), ramp.size());
  for (std::size_t i = 0; i < ramp.size(); ++i) EXPECT_EQ(band->colors[i].red, ramp[i].red) << i;
  ASSERT_TRUE(painted.wait(2000));  // the view is painted anew
  const QImage after = test::ViewImage(frame_->Window());
  EXPECT_GT(GreyPixels(before), 100);
  EXPECT_NE(after, before);  // its grey levels are others
  EXPECT_FALSE(Reread());
  EXPECT_TRUE(frame_->Boxes().empty());
}

TEST_F(DialogCommandsTest, AResolutionChangeReadsTheDocumentAgainAtThePageShown) {
  std::filesystem::create_directories(dir.File("PIXEL/DPI300"));
  std::filesystem::copy_file(dir.File("PIXEL/DPI600/cmr10.PK"), dir.File("PIXEL/DPI300/cmr10.PK"));
  Frame(false);
  Open({1, 2, 3});
  Session().GoToPage(1);
  const double pixelsPerUnit = Session().Document().File.PixelsPerUnitX;
  Run<TOptionsDialog>(CmOptions, [](TOptionsDialog& dialog) {
    dialog.findChild<QComboBox*>("resolution")->setCurrentIndex(1);  // "300"
    dialog.accept();
  });
  EXPECT_EQ(frame_->Options().ResX, 300);
  EXPECT_EQ(frame_->Options().ResY, 300);
  EXPECT_TRUE(Reread());
  ASSERT_TRUE(View().HasDocument()) << LastBox();
  EXPECT_DOUBLE_EQ(Session().Document().File.PixelsPerUnitX, pixelsPerUnit / 2);
  EXPECT_EQ(Session().PageIndex(), 1);
}

TEST_F(DialogCommandsTest, InvalidValuesChangeNothingSaySoAndComeBackToBeMended) {
  struct Case {
    bool chinese;
    QString resolution, gamma;
    std::string message, caption;
  };
  const std::vector<Case> cases = {
      {false, "0", "1", "Invalid resolution!", "Error message"},
      {true, "-5", "1", "Invalid resolution!", "错误信息"},
      {false, "300", "0", "Invalid gamma value!", "Error message"},
      {true, "0", "0", "非法辉度修正值", "错误信息"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Frame(c.chinese);
    Open({1});
    // The dialog comes back after the box with what was typed; Cancel then.
    std::vector<std::string> typed;
    int shown = 0;
    Run<TOptionsDialog>(
        CmOptions,
        [&](TOptionsDialog& dialog) {
          if (++shown == 1) {
            dialog.findChild<QLineEdit*>("pkPath")->setText("/my/typed/PIXEL/DPI$d");
            TypeOptions(c.resolution, c.gamma, true)(dialog);
            return;
          }
          EXPECT_EQ(frame_->Boxes().size(), 1u);  // the box came first
          for (const char* field : {"pkPath", "gamma"}) {
            typed.push_back(dialog.findChild<QLineEdit*>(field)->text().toStdString());
          }
          typed.push_back(dialog.findChild<QComboBox*>("resolution")->currentText().toStdString());
          EXPECT_TRUE(dialog.findChild<QCheckBox*>("save")->isChecked());
          dialog.reject();
        },
        2);
    const std::vector<std::string> expected = {"/my/typed/PIXEL/DPI$d", c.gamma.toStdString(),
                                               c.resolution.toStdString()};
    EXPECT_EQ(typed, expected);
    ASSERT_EQ(frame_->Boxes().size(), 1u);
    EXPECT_EQ(frame_->Boxes()[0].text, c.message);
    EXPECT_EQ(frame_->Boxes()[0].caption, c.caption);
    EXPECT_EQ(frame_->Boxes()[0].icon, QMessageBox::Information);
    EXPECT_EQ(frame_->Options().ResX, 600);
    EXPECT_EQ(frame_->Options().Gamma, 1.0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("zerevuviv.INI")));  // nothing saved either
    EXPECT_FALSE(Reread());
  }
}

TEST_F(DialogCommandsTest, CancelChangesNothing) {
  Frame(false);
  Open({1});
  Run<TOptionsDialog>(CmOptions, [](TOptionsDialog& dialog) {
    dialog.findChild<QLineEdit*>("gamma")->setText("3");
    dialog.findChild<QCheckBox*>("save")->setChecked(true);
    dialog.reject();
  });
  EXPECT_EQ(frame_->Options().Gamma, 1.0);
  EXPECT_TRUE(frame_->Boxes().empty());
  EXPECT_FALSE(std::filesystem::exists(dir.File("zerevuviv.INI")));
}

// The box names the file, whether it was written or not; the new settings
// are in force for the run either way.
TEST_F(DialogCommandsTest, ASaveRewritesTheOptionsFileOrSaysItCouldNot) {
  struct Case {
    bool chinese;
    bool directoryInTheWay;
    const char* message;
  };
  const std::vector<Case> cases = {
      {false, false, "Options saved in \"%s\""},
      {true, false, "参数保存在文件\"%s\"中"},
      {false, true, "Cannot save options to \"%s\""},
      {true, true, "写文件\"%s\"失败"},
  };
  const std::string ini = dir.File("zerevuviv.INI");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::filesystem::remove_all(ini);
    if (c.directoryInTheWay) {
      dir.Write("zerevuviv.INI/kept", "x");
    } else {
      dir.Write("zerevuviv.INI", "% my settings -B2mm:0.5in\n-V0 -R600\n");
    }
    Frame(c.chinese);
    Open({1});
    Run<TOptionsDialog>(CmOptions, TypeOptions("600", "0.8", true));
    ASSERT_EQ(frame_->Boxes().size(), 1u);
    EXPECT_EQ(frame_->Boxes()[0].text, Format(c.message, ini.c_str()));
    EXPECT_EQ(frame_->Boxes()[0].caption, "");
    EXPECT_EQ(frame_->Boxes()[0].icon, QMessageBox::Information);
    EXPECT_EQ(frame_->Options().Gamma, 0.8);
    if (c.directoryInTheWay) {
      EXPECT_EQ(ReadText(dir.File("zerevuviv.INI/kept")), "x");
    } else {
      EXPECT_EQ(ReadText(ini), "-B2mm:0.5in\n-V0\n-R600.00\n-^0.8000\n-P" + frame_->Options().PkPathTemplate +
                                   "\n-I" + frame_->Options().FontDir + "\n");
    }
  }
}

// --- TrueType fonts -----------------------------------------------------------

// Selects ziti B and picks a face for it in the chooser.
void PickFaceForZitiB(TTFontDialog& dialog, const QString& face) {
  auto* list = dialog.findChild<QListWidget*>("zitis");
  list->clearSelection();
  list->item(2)->setSelected(true);
  QTimer::singleShot(0, [face] {
    auto* chooser = qobject_cast<TCjkFontChooser*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    chooser->setCurrentFont(QFont(face));
    chooser->accept();
  });
  dialog.Define();
}

// Picks a face for ziti B, then closes with OK or Cancel.
std::function<void(TTFontDialog&)> DefineZitiB(const QString& face, bool ok) {
  return [=](TTFontDialog& dialog) {
    PickFaceForZitiB(dialog, face);
    if (ok) {
      dialog.accept();
    } else {
      dialog.reject();
    }
  };
}

TEST_F(DialogCommandsTest, TrueTypeOkWritesTheFileAndReadsTheDocumentWithIt) {
  Frame(true);
  Open({1});
  Run<TTFontDialog>(CmTrueTypeFonts, DefineZitiB("AR PL UKai CN", true));
  TTrueTypeAssignments reread(dir.File("zerevuviv.FNT"));
  ReadAssignments(reread);
  EXPECT_EQ(reread.TrueTypeFonts[2].logFont.FaceName(), "AR PL UKai CN");
  EXPECT_TRUE(View().TrueTypeFonts().HasFace(2));
  EXPECT_TRUE(Reread());
  EXPECT_TRUE(View().HasDocument());
}

TEST_F(DialogCommandsTest, TrueTypeCancelRestoresTheFileAndTheTable) {
  Frame(false);
  Open({1});
  Run<TTFontDialog>(CmTrueTypeFonts, DefineZitiB("AR PL UMing CN", true));
  const std::string saved = ReadText(dir.File("zerevuviv.FNT"));
  titles_.clear();
  Run<TTFontDialog>(CmTrueTypeFonts, DefineZitiB("AR PL UKai CN", false));
  EXPECT_EQ(ReadText(dir.File("zerevuviv.FNT")), saved);
  EXPECT_EQ(View().TrueTypeFonts().TrueTypeFonts[2].logFont.FaceName(), "AR PL UMing CN");
  EXPECT_FALSE(Reread());
}

// An assignment another program saves meanwhile, for ziti C.
void AssignZitiCElsewhere(const std::string& fileName) {
  TTrueTypeAssignments other(fileName);
  ReadAssignments(other);
  TLogFont face;
  ASSERT_TRUE(ChosenLogFont("AR PL UMing CN", 400, false, face));
  DefineTrueTypeFace(other, 3, face);
  ASSERT_TRUE(WriteAssignments(other));
}

TEST_F(DialogCommandsTest, TrueTypeOkKeepsWhatAnotherProgramSavedMeanwhile) {
  Frame(false);
  Open({1});
  Run<TTFontDialog>(CmTrueTypeFonts, [this](TTFontDialog& dialog) {
    PickFaceForZitiB(dialog, "AR PL UKai CN");
    AssignZitiCElsewhere(dir.File("zerevuviv.FNT"));
    dialog.accept();
  });
  TTrueTypeAssignments reread(dir.File("zerevuviv.FNT"));
  ReadAssignments(reread);
  EXPECT_EQ(reread.TrueTypeFonts[2].logFont.FaceName(), "AR PL UKai CN");
  EXPECT_EQ(reread.TrueTypeFonts[3].logFont.FaceName(), "AR PL UMing CN");
  EXPECT_TRUE(View().TrueTypeFonts().HasFace(3));  // the document is read with both
  EXPECT_TRUE(Reread());
}

// OK when the assignment file cannot be written (a program directory nobody
// may write into, a directory in the way): a box names the file in the
// user's language and the dialog stays open with the choice made, so that
// OK can try again once the cause is gone, or Cancel gives the choice up.
TEST_F(DialogCommandsTest, TrueTypeOkThatCannotWriteSaysSoAndKeepsTheChoice) {
  struct Case {
    bool chinese;
    bool readOnly;  // else a directory in the way
    const char* message;
  };
  const std::vector<Case> cases = {
      {false, true, "Cannot save the assignments to \"%s\""},
      {true, true, "写文件\"%s\"失败"},
      {true, false, "写文件\"%s\"失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + std::string(c.readOnly ? " read-only" : " directory"));
    const std::string program = dir.File(c.readOnly ? "read-only" : "in-the-way");
    // Beside a read-only program the user's own file is saved instead: here
    // inside the read-only directory too, so that it cannot be made either.
    const QByteArray userConfig = qgetenv("XDG_CONFIG_HOME");
    if (c.readOnly) qputenv("XDG_CONFIG_HOME", program.c_str());
    const std::string fnt = c.readOnly ? program + "/zerevuviv/zerevuviv.FNT" : program + "/zerevuviv.FNT";
    std::filesystem::create_directories(program);
    if (!c.readOnly) dir.Write("in-the-way/zerevuviv.FNT/kept", "x");
    auto locked = c.readOnly ? std::make_unique<test::TReadOnlyDir>(program) : nullptr;
    ASSERT_TRUE(locked == nullptr || !locked->Writable());
    Frame(c.chinese, {}, program);
    Open({1});
    for (bool retry : {false, true}) {
      SCOPED_TRACE(retry ? "OK again once writable" : "Cancel after the failure");
      frame_->ClearRecords();
      titles_.clear();
      bool stayedOpen = false;
      QString line;
      Run<TTFontDialog>(CmTrueTypeFonts, [&](TTFontDialog& dialog) {
        PickFaceForZitiB(dialog, "AR PL UKai CN");
        dialog.accept();
        stayedOpen = dialog.isVisible();
        line = dialog.findChild<QListWidget*>("zitis")->item(2)->text();
        if (!retry) return;  // the fixture cancels the dialog left open
        if (c.readOnly) {
          locked.reset();
        } else {
          std::filesystem::remove_all(fnt);
        }
        dialog.accept();
      });
      ASSERT_GE(frame_->Boxes().size(), 1u);
      EXPECT_EQ(frame_->Boxes()[0].text, Format(c.message, fnt.c_str()));
      EXPECT_EQ(frame_->Boxes()[0].caption, c.chinese ? "错误信息" : "Error message");
      EXPECT_EQ(frame_->Boxes()[0].icon, QMessageBox::Information);
      EXPECT_TRUE(stayedOpen);
      EXPECT_EQ(line, " \\ziti{B}: AR PL UKai CN, mag=1.0000");
      EXPECT_EQ(View().TrueTypeFonts().HasFace(2), retry);
      EXPECT_EQ(Reread(), retry);
      TTrueTypeAssignments reread(fnt);
      ReadAssignments(reread);
      EXPECT_EQ(reread.HasFace(2), retry);
    }
    EXPECT_EQ(frame_->Boxes().size(), 1u);  // the second OK saved without a word
    frame_.reset();
    locked.reset();
    std::filesystem::remove_all(program);
    qputenv("XDG_CONFIG_HOME", userConfig);
  }
}

// --- About ------------------------------------------------------------------

TEST_F(DialogCommandsTest, AboutShowsTheSameBoxInBothLanguages) {
  for (bool chinese : {false, true}) {
    Frame(chinese);
    std::string title;
    Run<TAboutDialog>(CmAbout, [&](TAboutDialog& box) {
      title = box.windowTitle().toStdString();
      box.accept();
    });
    EXPECT_EQ(title, "Author Information");
  }
}

// --- Zoom -------------------------------------------------------------------

TEST_F(DialogCommandsTest, ChangeZoomSetsTheTypedZoomOrSaysWhyNot) {
  struct Case {
    bool chinese;
    QString typed;
    double zoom;          // < 0: fit to the window
    std::string message;  // empty: none
  };
  const std::vector<Case> cases = {
      {false, "0.5", 0.5, ""},  {false, "0.01", 0.05, ""}, {false, "1", 1, ""},
      {false, "0", -1, ""},     {true, "abc", -1, ""},
      {false, "1.5", 0.2, "Invalid zoom factor 1.500000"},
      {true, "-1", 0.2, "非法缩小因子-1.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    Frame(c.chinese);
    Open({1});
    double fit = 0;
    if (c.zoom < 0) {
      Session().FitToWindow();
      fit = Session().Zoom();
      Session().SetZoom(0.2);
    }
    QString initial, title;
    Run<TInputDialog>(CmChangeZoom, [&](TInputDialog& dialog) {
      title = dialog.windowTitle();
      initial = dialog.findChild<QLineEdit*>("input")->text();
      dialog.findChild<QLineEdit*>("input")->setText(c.typed);
      dialog.accept();
    });
    EXPECT_EQ(title, c.chinese ? "设置缩小因子" : "Set zoom");
    EXPECT_EQ(initial, "0.2000");
    EXPECT_DOUBLE_EQ(Session().Zoom(), c.zoom < 0 ? fit : c.zoom);
    EXPECT_EQ(LastBox(), c.message);
    if (!c.message.empty()) EXPECT_EQ(frame_->Boxes().back().caption, c.chinese ? "错误信息" : "Error message");
  }
}

// --- Pages ------------------------------------------------------------------

TEST_F(DialogCommandsTest, SelectPageListsTheShownPagesAndGoesToTheChosenOne) {
  for (bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    OpenAtStart(chinese, {1, 2, 3, 4}, {"-U1"});  // odd pages only
    QStringList items;
    Run<TPageDialog>(CmSelectPage, [&](TPageDialog& dialog) {
      auto* list = dialog.findChild<QListWidget*>("pages");
      for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
      EXPECT_TRUE(list->item(0)->isSelected());
      list->item(1)->setSelected(true);
      dialog.accept();
    });
    EXPECT_EQ(items, chinese ? QStringList({" 第1页", " 第3页"}) : QStringList({" Page 1", " Page 3"}));
    EXPECT_EQ(Session().PageIndex(), 2);
    EXPECT_TRUE(frame_->Boxes().empty());

    // No selection at all is no page.
    Run<TPageDialog>(CmSelectPage, [](TPageDialog& dialog) {
      dialog.findChild<QListWidget*>("pages")->clearSelection();
      dialog.accept();
    });
    EXPECT_EQ(LastBox(), chinese ? "非法页号" : "Invalid page selection");
    EXPECT_EQ(Session().PageIndex(), 2);
  }
}

TEST_F(DialogCommandsTest, EnterPageNumberVisitsThePagesOfThatNumberInTurn) {
  Frame(false);
  Open({1, 2, 2, 3});
  Session().GoToPage(1);
  struct Step {
    QString typed;
    int page;
  };
  for (const Step& step : {Step{"2", 2}, Step{"2", 1}, Step{"7", 1}, Step{"x", 1}, Step{"3", 3}}) {
    SCOPED_TRACE(step.typed.toStdString());
    const std::string expectedInitial = std::to_string(Session().Document().File.Pages[Session().PageIndex()].count0);
    Run<TInputDialog>(CmEnterPageNumber, [&](TInputDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), "Enter page number");
      EXPECT_EQ(dialog.findChild<QLineEdit*>("input")->text().toStdString(), expectedInitial);
      dialog.findChild<QLineEdit*>("input")->setText(step.typed);
      dialog.accept();
    });
    EXPECT_EQ(Session().PageIndex(), step.page);
  }
  EXPECT_TRUE(frame_->Boxes().empty());
  // Each page the dialog went to was a jump: Alt+Left retraces them, Alt+Right goes forward again.
  TPageView& view = frame_->Window().View();
  for (int page : {1, 2, 1}) {
    QTest::keyClick(&view, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Session().PageIndex(), page);
  }
  QTest::keyClick(&view, Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(Session().PageIndex(), 2);
}

// --- The ruler --------------------------------------------------------------

QRgb Flipped(const QImage& before, const QImage& after, QPoint p) {
  return (before.pixel(p) ^ after.pixel(p)) & 0xFFFFFF;
}

TEST_F(DialogCommandsTest, TheRulerFollowsTheButtonAndLeavesThePageAsItWas) {
  for (bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    Frame(chinese);
    Open({1, 2});
    QWidget* viewport = View().viewport();
    View().setFocus();  // the click that gives the focus draws no ruler
    QApplication::processEvents();
    const std::string caption = frame_->Window().windowTitle().toStdString();
    const QImage page = test::ViewImage(frame_->Window());

    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(View().RulerShown());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 100));

    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_TRUE(View().RulerShown());
    EXPECT_EQ(frame_->Window().windowTitle().toStdString(), chinese ? "刻度单位为毫米" : "Ruler unit = millimeter");
    EXPECT_EQ(QWidget::mouseGrabber(), viewport);
    QImage shown = test::ViewImage(frame_->Window());
    EXPECT_TRUE(View().RulerShown());  // painting the view shows the ruler, it does not end it
    // 1 mm at 600 dpi and zoom 0.2: ticks 5, 9, 14 pixels away, yellow; the axis green.
    for (int offset : {5, 9, 14}) {
      EXPECT_EQ(Flipped(page, shown, QPoint(102, 100 - offset)), 0xFFFF00u) << offset;
      EXPECT_EQ(Flipped(page, shown, QPoint(100 + offset, 98)), 0xFFFF00u) << offset;
    }
    EXPECT_EQ(Flipped(page, shown, QPoint(100, 80)), 0x00FF00u);

    QTest::mouseMove(viewport, QPoint(160, 140));
    shown = test::ViewImage(frame_->Window());
    EXPECT_EQ(Flipped(page, shown, QPoint(102, 95)), 0u);  // gone from the old place
    EXPECT_EQ(Flipped(page, shown, QPoint(162, 135)), 0xFFFF00u);

    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(160, 140));
    EXPECT_FALSE(View().RulerShown());
    EXPECT_EQ(frame_->Window().windowTitle().toStdString(), caption);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(test::ViewImage(frame_->Window()), page);
  }
}

TEST_F(DialogCommandsTest, ViewportCommandsAndPageChangesEndTheRuler) {
  Frame(false);
  Open({1, 2});
  QWidget* viewport = View().viewport();
  const std::string caption = frame_->Window().windowTitle().toStdString();
  const std::vector<std::function<void()>> enders = {
      [this] { frame_->Window().Dispatch(CmViewportDown); },
      [this] { frame_->Window().Dispatch(CmTopLeft); },
      [this] { Session().NextPage(); },
      [this] { Session().ZoomIn(); },
      [this] { frame_->Window().resize(frame_->Window().size() + QSize(20, 20)); },
  };
  for (std::size_t i = 0; i < enders.size(); ++i) {
    SCOPED_TRACE(i);
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(120, 120));
    if (!View().RulerShown()) QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(120, 120));  // after the focus
    ASSERT_TRUE(View().RulerShown());
    enders[i]();
    QApplication::processEvents();
    EXPECT_FALSE(View().RulerShown());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(frame_->Window().windowTitle().toStdString().find("Ruler"), std::string::npos);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(120, 120));
  }
  EXPECT_EQ(caption.find("doc.dvi"), 0u);
}

}  // namespace
}  // namespace zerevuviv
