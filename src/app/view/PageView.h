// The page view: the frame's client, showing the current page of the open
// document through the core's renderer, grey without a document and white
// with one. It holds no document logic of its own: opening, paging, zoom,
// reload and the scroll geometry are the core's; the view turns commands and
// window events into calls of it and paints what it says.
#pragma once

#include <QAbstractScrollArea>

#include <string>

#include "options/ViewerOptions.h"

namespace zerevuviv {

class TQtPlatform;

class TPageView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int MinimumSide = 300;  // pixels: the smallest the view is made

  TPageView(TViewerOptions& options, TQtPlatform& platform, const std::string& programPath, QWidget* parent);
  ~TPageView() override;

  bool HasDocument() const { return false; }
  double Zoom() const { return options_.Zoom; }
  // The frame caption for the document and page shown.
  std::string Caption() const;

  // Command 101: the open-file dialog, then the chosen document.
  void OpenWithDialog();
  // Command 102 and every failure: forget the document, grey view.
  void UnloadDocument();
  // Zoom to z (0: fit to the window), clamped to 0.05 .. 1.
  void SetZoom(double z);
  void PreviousPage();
  void NextPage();
  // One of the viewport commands 161 .. 166.
  void MoveViewport(int command);
  // The close check: closes the document and agrees; no while one runs.
  bool CanClose();

 signals:
  // A document was opened or closed, or another page is shown.
  void DocumentChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TViewerOptions& options_;
  TQtPlatform& platform_;
  std::string programPath_;
  bool closing_ = false;
};

}  // namespace zerevuviv
