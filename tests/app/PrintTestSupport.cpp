/*
 * Takes a printing test from LaTeX source to numbers it can assert on. The shared document is
 * compiled, given its PK fonts and loaded into a session once; tests print from that session into
 * PDF files, and external tools turn the PDF and the DVI into grey images that are compared pixel
 * by pixel. A failure while the document is built is kept as text, to be checked before use,
 * whereas a failing renderer or rasteriser is reported as a non-fatal gtest expectation and the
 * helper carries on.
 */
#include "PrintTestSupport.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "support/PkTree.h"
#include "support/ProcessRunner.h"
#include "support/TexTools.h"

namespace zerevuviv::test {

const char* const FivePageSource = R"(\documentclass{article}
\begin{document}
\section{First}
Roman text, \textit{italic}, \textbf{bold} and \texttt{typewriter}.
\newpage
\section{Second}
Mathematics: $\sum_{i=1}^n \alpha_i x_i^2 \le \sqrt{\int_0^1 f(t)\,dt}$.
\newpage
\section{Third}
A rule \rule{3cm}{0.4pt} and a block \rule{1cm}{5mm}; {\large large} and {\small small} text.
\newpage
\section{Fourth}
\begin{equation} \left( \frac{a+b}{c} \right)^2 = \prod_{k=1}^{m} y_k \end{equation}
\newpage
\section{Fifth}
\textsl{Slanted}, \textsc{Small Capitals}, and a footnote.\footnote{The footnote.}
\end{document}
)";

void Perform(TVeloraPrintDialog& dialog, int step) {
  QListWidget& list = *dialog.PageList();
  // Item codes form an open range and are tested first: 1002 clicks the item at row 2, while 216
  // falls through to the button of that number.
  if (step >= ClickItem0) {
    const QRect item = list.visualItemRect(list.item(step - ClickItem0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, item.center());
  } else if (step == EnterStep) {
    QTest::keyClick(&list, Qt::Key_Return);
  } else if (step == EscapeStep) {
    QTest::keyClick(&list, Qt::Key_Escape);
  } else {
    QTest::mouseClick(dialog.Button(step), Qt::LeftButton);
  }
}

std::vector<int> SelectedRows(const QListWidget& list) {
  std::vector<int> rows;
  for (int i = 0; i < list.count(); ++i)
    if (list.item(i)->isSelected()) rows.push_back(i);
  return rows;
}

TPageListStruct ListOf(const std::vector<int>& count0s, const std::vector<int>& selected) {
  TPageListStruct pages;
  // The label shows the \count0 value, not the position in the list.
  for (int c : count0s) pages.items.push_back(Format(" Page %d", c));
  pages.selected = selected;
  return pages;
}

TPrintedDocument& TPrintedDocument::Shared() {
  static TPrintedDocument shared;  // made by the first test that prints, gone with the test program
  return shared;
}

TPrintedDocument::TPrintedDocument() {
  options.Chinese = 0;
  // Must agree with the -R600 passed to makepk and to the renderer, or the session and the
  // pictures would use fonts of different resolutions.
  options.ResX = options.ResY = 600;
  options.PkPathTemplate = PrivatePkTree(dir.Path());
  options.BorderX = options.BorderY = TLength{0, UnitPx};
  std::string log;
  dvi = CompileLatex(dir.Path(), "paper", FivePageSource, &log);
  if (dvi.empty()) {
    problem = "latex failed: " + log;
    return;
  }
  // The fonts first, as the generator would make them when the viewer asks.
  const ProcessResult made =
      RunProcess({BinDir() + "/makepk", "-Q", "-E", "-R600", "-P" + options.PkPathTemplate, dvi});
  if (made.exitCode != 0) {
    problem = "makepk failed: " + made.out + made.err;
    return;
  }
  session.Resize(800, 600);
  if (session.LoadDocument(dvi) != 0) problem = "the document did not open: " + platform.LastBoxText();
}

const GreyImage& TPrintedDocument::ScreenPicture(int index, double zoom, int marginX, int marginY) {
  char zoomText[32], border[64];
  std::snprintf(zoomText, sizeof zoomText, "%g", zoom);
  // The margins in font pixels, which the zoom turns back into marginX, marginY.
  std::snprintf(border, sizeof border, "-B%gpx:%gpx", marginX / zoom, marginY / zoom);
  // Zoom and margins are part of the file name, so pictures of different settings do not overwrite
  // each other. Index 2 at zoom 0.5 with margins 3 and 4 gives the key "screen-0.5-3-4-3", because
  // the files count pages from 1.
  const std::string prefix = dir.File(std::string("screen-") + zoomText + "-" + std::to_string(marginX) + "-" +
                                      std::to_string(marginY) + "-");
  const std::string key = prefix + std::to_string(index + 1);
  auto found = pictures_.find(key);
  if (found != pictures_.end()) return found->second;
  // One run renders the whole document, so the bare prefix is stored as a marker that it has been
  // done. It ends in a dash and page keys end in a digit, so the two cannot collide.
  if (pictures_.count(prefix) == 0) {
    const ProcessResult rendered = RunProcess({BinDir() + "/zerevuviv-render", "-R600", std::string("-Z") + zoomText,
                                               border, "-P" + options.PkPathTemplate, "--output=" + prefix + "%d.png",
                                               dvi},
                                              {"ZEREVUVIVOPTS="});
    EXPECT_EQ(rendered.exitCode, 0) << rendered.err;
    pictures_[prefix] = GreyImage();
  }
  // References into a std::map survive later insertions, so a caller may hold one picture while
  // asking for another.
  GreyImage& picture = pictures_[key];
  EXPECT_TRUE(ReadPngGrey(key + ".png", picture)) << key;
  return picture;
}

void ToPdf(QPrinter& printer, const std::string& path, int dpi, QPrinter::ColorMode mode) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path));
  printer.setResolution(dpi);
  printer.setColorMode(mode);
}

std::vector<GreyImage> PdfPages(const std::string& pdf, int dpi, const TempDir& scratch, TPdfRasteriser tool) {
  std::vector<GreyImage> pages;
  // The suffix keeps the output of the two rasterisers apart when both draw the same PDF into one
  // directory.
  const std::string prefix =
      scratch.File(std::filesystem::path(pdf).stem().string() + (tool == TPdfRasteriser::Splash ? "-ppm" : "-cairo"));
  const std::vector<std::string> command =
      tool == TPdfRasteriser::Splash
          ? std::vector<std::string>{"pdftoppm", "-r", std::to_string(dpi), "-gray", "-aa", "no", "-aaVector", "no",
                                     "-png", pdf, prefix}
          : std::vector<std::string>{"pdftocairo", "-r", std::to_string(dpi), "-gray", "-antialias", "none", "-png",
                                     pdf, prefix};
  const ProcessResult result = RunProcess(command);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The page count comes from the files themselves: the first number without a readable PNG ends
  // the loop.
  for (int n = 1;; ++n) {
    GreyImage page;
    if (!ReadPngGrey(prefix + "-" + std::to_string(n) + ".png", page)) break;
    pages.push_back(std::move(page));
  }
  return pages;
}

QPoint PrintableOrigin(const QPrinter& printer) { return printer.pageRect(QPrinter::DevicePixel).topLeft().toPoint(); }

namespace {

// Looks at the 3x3 block around the pixel and accepts any grey below white, a looser test than
// Dark. At an image's edge it asks At for coordinates one pixel outside.
bool InkNear(const GreyImage& image, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (image.At(x + dx, y + dy) < 255) return true;
  return false;
}

constexpr int Dark = 128;

}  // namespace

TInkComparison CompareInk(const GreyImage& sheet, int x0, int y0, const GreyImage& picture) {
  TInkComparison c;
  long sheetDark = 0, sheetNear = 0, screenDark = 0, screenNear = 0;
  for (int y = 0; y < sheet.height; ++y)
    for (int x = 0; x < sheet.width; ++x) {
      // With x0 = 10, sheet column 12 is compared with picture column 2.
      const int px = x - x0, py = y - y0;
      const bool inside = px >= 0 && py >= 0 && px < picture.width && py < picture.height;
      const std::uint8_t s = sheet.At(x, y);
      if (s < 255) {
        ++c.sheetInk;
        if (!inside) ++c.inkOutsidePage;
      }
      if (!inside) continue;
      const std::uint8_t p = picture.At(px, py);
      c.differing += s != p;
      if (s < Dark) {
        ++sheetDark;
        sheetNear += InkNear(picture, px, py);
      }
      if (p < Dark) {
        ++screenDark;
        screenNear += InkNear(sheet, x, y);
      }
    }
  // Without dark pixels the share is 1, so a blank sheet passes this measure; sheetInk has to be
  // checked as well.
  c.sheetNearScreen = sheetDark ? double(sheetNear) / double(sheetDark) : 1;
  c.screenNearSheet = screenDark ? double(screenNear) / double(screenDark) : 1;
  return c;
}

TReadOnlyDir::TReadOnlyDir(const std::string& path) : path_(path) {
  mkdir(path.c_str(), 0755);
  chmod(path.c_str(), 0555);
  // Mode bits do not stop root, hence the immutable flag; the probe below then finds out whether
  // writing is really refused.
  if (geteuid() == 0) RunProcess({"chattr", "+i", path});
  const std::string probe = path + "/probe";
  const int fd = creat(probe.c_str(), 0644);
  writable_ = fd >= 0;
  if (fd >= 0) close(fd);
}

TReadOnlyDir::~TReadOnlyDir() {
  // The flag has to go first, since an immutable directory refuses the mode change.
  if (geteuid() == 0) RunProcess({"chattr", "-i", path_});
  chmod(path_.c_str(), 0755);
}

}  // namespace zerevuviv::test
