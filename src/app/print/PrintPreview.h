// The print preview: a frame holding a layout window in the workspace colour
// with one preview page, a white sheet shaped like the printer's printable
// area, on which the printout draws the first chosen page reduced to the
// sheet's width and marks the page area's edges with red dotted lines.
#pragma once

#include <QWidget>

#include "print/PrintLayout.h"
#include "print/Printout.h"

namespace zerevuviv {

// The sheet: every paint asks the printout for page 1 and draws it, or
// stays white when the page cannot be read.
class TPreviewPage : public QWidget {
  Q_OBJECT

 public:
  TPreviewPage(TZerevuVivdowPrintout& printout, const TPrinterCaps& caps, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TZerevuVivdowPrintout& printout_;
  TPrinterCaps caps_;
};

// The layout window: keeps the preview page at its margins and aspect.
class TPreviewLayout : public QWidget {
  Q_OBJECT

 public:
  static constexpr int MarginUnits = 15;  // dialog units across

  TPreviewLayout(TZerevuVivdowPrintout& printout, const TPrinterCaps& caps, QWidget* parent = nullptr);
  TPreviewPage& Page() { return *page_; }
  // The margins around the page, pixels.
  int MarginPixels() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TPrinterCaps caps_;
  TPreviewPage* page_;
};

// The preview's frame window; it tells when the user has closed it (its
// close box, or Escape).
class TModalFrame : public QWidget {
  Q_OBJECT

 public:
  TModalFrame(TZerevuVivdowPrintout& printout, const TPrinterCaps& caps, bool chinese, QWidget* parent = nullptr);
  TPreviewLayout& Layout() { return *layout_; }

 signals:
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TPreviewLayout* layout_;
};

}  // namespace zerevuviv
