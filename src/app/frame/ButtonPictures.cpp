/*
 * Draws the button pictures and the program icon from lines and shapes, so that each size is
 * rendered afresh instead of being enlarged. ButtonPicture looks up a drawing by command number
 * and Render runs it on a painter scaled from grid units to pixels. The drawings paint in order,
 * later shapes covering earlier ones, and set their own pens and brushes. Many coordinates end in
 * .5 because a pen one unit wide then fills exactly one row or column of the grid.
 */
#include "frame/ButtonPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <map>

#include "frame/Commands.h"

namespace zerevuviv {

namespace {

const QColor Ink(32, 32, 32);
const QColor Paper(255, 255, 255);
const QColor Arrow(30, 90, 200);
const QColor Folder(232, 188, 64);
const QColor Lens(200, 225, 250);

using TDrawing = void (*)(QPainter&);

QPen Line(const QColor& colour, double width = 1.0) {
  // Square caps run half a pen width past the end points, so separate lines that meet at a corner
  // leave no notch; the miter join keeps the corners of outlines sharp.
  return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// A sheet of paper with a folded corner, its text lines drawn when asked.
void Sheet(QPainter& p, const QRectF& r, bool lines) {
  QPainterPath outline;
  // The outline cuts the top right corner off by 4 units; the two lines after it draw the folded
  // flap there.
  outline.moveTo(r.left(), r.top());
  outline.lineTo(r.right() - 4, r.top());
  outline.lineTo(r.right(), r.top() + 4);
  outline.lineTo(r.right(), r.bottom());
  outline.lineTo(r.left(), r.bottom());
  outline.closeSubpath();
  p.setPen(Line(Ink));
  p.setBrush(Paper);
  p.drawPath(outline);
  p.drawLine(QPointF(r.right() - 4, r.top()), QPointF(r.right() - 4, r.top() + 4));
  p.drawLine(QPointF(r.right() - 4, r.top() + 4), QPointF(r.right(), r.top() + 4));
  if (!lines) return;
  p.setPen(Line(QColor(120, 120, 120)));
  // Starting 7 units down keeps the text clear of the 4-unit fold. For a sheet from 2.5 to 17.5
  // the lines fall at 9.5, 12.5 and 15.5, and 18.5 is past the limit of 16.5.
  for (double y = r.top() + 7; y < r.bottom() - 1; y += 3) p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// A solid arrow pointing `dx`, `dy` (one of them 0, the other +-1) through the middle.
void SolidArrow(QPainter& p, QPointF centre, int dx, int dy, double length = 14) {
  const double h = length / 2;
  // Working with one vector along the arrow and one across it lets a single shape serve all four
  // directions.
  const QPointF along(dx, dy), across(-dy, dx);
  QPolygonF shape;
  // The points run from the tip round the head and shaft. With centre (7, 10), direction -1, 0 and
  // length 12 the tip is at (1, 10), the head is 12 wide at x = 7, and the shaft, 5 wide, ends at
  // x = 13.
  shape << centre + along * h << centre + across * 6.0 << centre + across * 2.5 << centre - along * h + across * 2.5
        << centre - along * h - across * 2.5 << centre - across * 2.5 << centre - across * 6.0;
  p.setPen(Line(Arrow.darker(150)));
  p.setBrush(Arrow);
  p.drawPolygon(shape);
}

void Magnifier(QPainter& p) {
  p.setPen(Line(Ink, 2.5));
  // The handle comes first so that the lens covers its inner end: the ring crosses the diagonal at
  // about 12.2, and the square cap reaches back from 12.5 to under it.
  p.drawLine(QPointF(12.5, 12.5), QPointF(18, 18));
  p.setPen(Line(Ink, 1.5));
  p.setBrush(Lens);
  p.drawEllipse(QPointF(8, 8), 6, 6);
}

void DrawOpen(QPainter& p) {
  p.setPen(Line(Ink));
  p.setBrush(Folder.darker(115));
  // The back of the folder has to precede the slanted front, which overlaps it.
  p.drawRect(QRectF(1.5, 5.5, 15, 12));
  p.setBrush(Folder);
  QPolygonF front;
  front << QPointF(4.5, 9.5) << QPointF(19.5, 9.5) << QPointF(16.5, 17.5) << QPointF(1.5, 17.5);
  p.drawPolygon(front);
  p.drawLine(QPointF(1.5, 5.5), QPointF(3.5, 3.5));
  p.drawLine(QPointF(3.5, 3.5), QPointF(7.5, 3.5));
  p.drawLine(QPointF(7.5, 3.5), QPointF(9.5, 5.5));
}

void DrawPrint(QPainter& p) {
  Sheet(p, QRectF(5.5, 1.5, 9, 9), false);
  p.setPen(Line(Ink));
  p.setBrush(QColor(190, 190, 190));
  // The body hides the lower end of the sheet going in, and the sheet coming out is then laid over
  // the body.
  p.drawRoundedRect(QRectF(1.5, 8.5, 17, 7), 1.5, 1.5);
  p.setBrush(Paper);
  p.drawRect(QRectF(5.5, 13.5, 9, 5));
  p.setPen(Line(QColor(40, 170, 40), 1.5));
  p.drawPoint(QPointF(15.5, 10.5));
}

void DrawPreviousPage(QPainter& p) {
  Sheet(p, QRectF(7.5, 2.5, 10, 15), true);
  // The arrow spans x from 1 to 13 and so lies partly over the sheet, which starts at 7.5.
  // DrawNextPage is the mirror image about x = 10.
  SolidArrow(p, QPointF(7, 10), -1, 0, 12);
}

void DrawNextPage(QPainter& p) {
  Sheet(p, QRectF(2.5, 2.5, 10, 15), true);
  SolidArrow(p, QPointF(13, 10), 1, 0, 12);
}

void DrawSelectPage(QPainter& p) {
  Sheet(p, QRectF(3.5, 1.5, 13, 17), false);
  p.setPen(Line(Ink));
  for (int row = 0; row < 3; ++row) {
    const double y = 7.5 + 3.5 * row;
    // The middle of the three rows is filled to look like the chosen one.
    p.setBrush(row == 1 ? QBrush(Arrow) : QBrush(Paper));
    p.drawRect(QRectF(5.5, y - 1, 2, 2));
    p.drawLine(QPointF(9.5, y), QPointF(14.5, y));
  }
}

void DrawEnterPageNumber(QPainter& p) {
  Sheet(p, QRectF(3.5, 1.5, 13, 17), false);
  p.setPen(Line(Arrow.darker(130), 1.5));
  p.drawLine(QPointF(8.5, 7), QPointF(7.5, 16));
  p.drawLine(QPointF(12.5, 7), QPointF(11.5, 16));
  p.drawLine(QPointF(6, 9.5), QPointF(14, 9.5));
  p.drawLine(QPointF(6, 13.5), QPointF(14, 13.5));
}

void DrawZoomOut(QPainter& p) {
  Magnifier(p);
  p.setPen(Line(Ink, 1.5));
  p.drawLine(QPointF(5, 8), QPointF(11, 8));
}

void DrawZoomIn(QPainter& p) {
  // This adds an upright stroke to the minus sign to make a plus. It draws with the pen
  // DrawZoomOut leaves set, so a change of pen there shows here too.
  DrawZoomOut(p);
  p.drawLine(QPointF(8, 5), QPointF(8, 11));
}

void DrawFitToWindow(QPainter& p) {
  p.setPen(Line(Ink));
  p.setBrush(Paper);
  p.drawRect(QRectF(1.5, 1.5, 17, 17));
  p.setPen(Line(Arrow, 1.5));
  // Four corners pushed outwards.
  for (const QPointF& c : {QPointF(4, 4), QPointF(16, 4), QPointF(4, 16), QPointF(16, 16)}) {
    // The offset points from each corner towards the middle: (4, 4) gets (3, 3) and (16, 4) gets
    // (-3, 3). The diagonal is the arrow's shaft, and the two straight strokes form its head at
    // the corner.
    const QPointF in((c.x() < 10 ? 3 : -3), (c.y() < 10 ? 3 : -3));
    p.drawLine(c, c + in);
    p.drawLine(c, c + QPointF(in.x(), 0));
    p.drawLine(c, c + QPointF(0, in.y()));
  }
}

void DrawChangeZoom(QPainter& p) {
  Magnifier(p);
  p.setPen(Line(Ink, 1.2));
  p.drawLine(QPointF(5, 6.5), QPointF(11, 6.5));
  p.drawLine(QPointF(5, 9.5), QPointF(11, 9.5));
}

void DrawViewportLeft(QPainter& p) { SolidArrow(p, QPointF(10, 10), -1, 0, 16); }
void DrawViewportRight(QPainter& p) { SolidArrow(p, QPointF(10, 10), 1, 0, 16); }
void DrawViewportUp(QPainter& p) { SolidArrow(p, QPointF(10, 10), 0, -1, 16); }
void DrawViewportDown(QPainter& p) { SolidArrow(p, QPointF(10, 10), 0, 1, 16); }

// A corner bracket and a diagonal arrow running into it.
void Corner(QPainter& p, bool topLeft) {
  // The bottom right picture is the top left one turned half round on a grid of 20 units: x
  // becomes 20 - x and y becomes 20 - y, so at(2, 12) gives (18, 8). A different grid size would
  // need another offset.
  const double s = topLeft ? 1 : -1, o = topLeft ? 0 : 20;
  auto at = [&](double x, double y) { return QPointF(o + s * x, o + s * y); };
  p.setPen(Line(Ink, 2));
  p.drawLine(at(2, 2), at(2, 12));
  p.drawLine(at(2, 2), at(12, 2));
  p.setPen(Line(Arrow, 2));
  p.drawLine(at(6, 6), at(17, 17));
  p.setBrush(Arrow);
  p.setPen(Line(Arrow, 1));
  QPolygonF head;
  head << at(5, 5) << at(12, 6) << at(6, 12);
  p.drawPolygon(head);
}

void DrawTopLeft(QPainter& p) { Corner(p, true); }
void DrawBottomRight(QPainter& p) { Corner(p, false); }

// Keys are English command numbers, so a lookup must convert its number first, as ButtonPicture
// does.
const std::map<int, TDrawing>& Drawings() {
  static const std::map<int, TDrawing> drawings = {
      {CmOpen, DrawOpen},
      {CmPrint, DrawPrint},
      {CmPreviousPage, DrawPreviousPage},
      {CmNextPage, DrawNextPage},
      {CmSelectPage, DrawSelectPage},
      {CmEnterPageNumber, DrawEnterPageNumber},
      {CmZoomOut, DrawZoomOut},
      {CmZoomIn, DrawZoomIn},
      {CmFitToWindow, DrawFitToWindow},
      {CmChangeZoom, DrawChangeZoom},
      {CmViewportLeft, DrawViewportLeft},
      {CmViewportRight, DrawViewportRight},
      {CmViewportUp, DrawViewportUp},
      {CmViewportDown, DrawViewportDown},
      {CmTopLeft, DrawTopLeft},
      {CmBottomRight, DrawBottomRight},
  };
  return drawings;
}

// `drawing` on a grid of `grid` units, rendered at `pixels` pixels square.
QImage Render(TDrawing drawing, int grid, int pixels) {
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it must be cleared before anything is drawn on it.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Scaling the painter lets a drawing ignore the output size: the program icon's 32 units at 256
  // pixels are drawn 8 times as large, pen widths included.
  p.scale(double(pixels) / grid, double(pixels) / grid);
  drawing(p);
  return image;
}

// The program icon: a page of Latin and Chinese text under a lens.
void DrawProgramIcon(QPainter& p) {
  p.setPen(Line(Ink));
  p.setBrush(Paper);
  QPainterPath page;
  page.moveTo(5.5, 1.5);
  page.lineTo(21.5, 1.5);
  page.lineTo(27.5, 7.5);
  page.lineTo(27.5, 30.5);
  page.lineTo(5.5, 30.5);
  page.closeSubpath();
  p.drawPath(page);
  p.drawLine(QPointF(21.5, 1.5), QPointF(21.5, 7.5));
  p.drawLine(QPointF(21.5, 7.5), QPointF(27.5, 7.5));
  p.setPen(Line(QColor(90, 90, 90), 1.2));
  // The lines stop at x = 19, short of the fold that begins at 21.5.
  for (double y = 6; y <= 12; y += 3) p.drawLine(QPointF(8, y), QPointF(19, y));
  // Two square "characters" of strokes, as Chinese text sits on a grid.
  p.setPen(Line(QColor(190, 30, 30), 1.3));
  // Each character is 7 units wide, so the two cover 8 to 15 and 17 to 24 with a gap of 2.
  for (double x : {8.0, 17.0}) {
    p.drawLine(QPointF(x, 16), QPointF(x + 7, 16));
    p.drawLine(QPointF(x + 3.5, 15), QPointF(x + 3.5, 23));
    p.drawLine(QPointF(x, 19.5), QPointF(x + 7, 19.5));
    p.drawLine(QPointF(x + 1, 23), QPointF(x + 6, 23));
  }
  p.setPen(Line(Ink, 3));
  // The handle starts just inside the rim of the lens, which is drawn afterwards and covers the
  // joint.
  p.drawLine(QPointF(21, 25), QPointF(29, 31));
  p.setPen(Line(Arrow.darker(120), 2));
  // An alpha of 150 out of 255 lets the characters show through the glass.
  p.setBrush(QColor(200, 225, 250, 150));
  p.drawEllipse(QPointF(17, 21), 6, 6);
}

}  // namespace

QIcon ButtonPicture(int command) {
  // Either language's number finds the same picture; a command without a drawing gets a null icon.
  const auto found = Drawings().find(EnglishNumber(command));
  if (found == Drawings().end()) return QIcon();
  QIcon icon;
  // Sizes two and three times the base give Qt sharp pictures for screens with a higher pixel
  // ratio.
  for (int scale : {1, 2, 3}) {
    QImage image = Render(found->second, ButtonPictureSize, ButtonPictureSize * scale);
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

// Returns a QImage, which, unlike the QPixmaps of ProgramIcon, does not need a running GUI
// application.
QImage ProgramIconImage(int size) { return Render(DrawProgramIcon, 32, size); }

QIcon ProgramIcon() {
  QIcon icon;
  // At 16 pixels one grid unit is half a pixel, so the thin strokes there rest on antialiasing.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(ProgramIconImage(size)));
  return icon;
}

}  // namespace zerevuviv
