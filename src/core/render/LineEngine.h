// The thick-line engine of em: specials: segments with cut ends and
// polylines with mitred joins, each turned into a quadrilateral and filled
// as runs of rectangles into the band being drawn. All geometry is in view
// pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "bitmaps/RasterPrimitives.h"
#include "dvi/EmSpecial.h"

namespace zerevuviv {

struct TVector {
  double x = 0, y = 0;
};

// One rectangle the engine filled: w x h at (x, y), view pixels.
struct TFillRun {
  int w, h, x, y;
  bool operator==(const TFillRun& o) const { return w == o.w && h == o.h && x == o.x && y == o.y; }
};

// The offset from the centre line to a corner at an end whose cut runs along
// c, for a segment d with unit direction u and half-widths (hx, hy).
TVector CutOffset(TVector d, TVector c, TVector u, double hx, double hy);

class TLineEngine {
 public:
  // Where the runs go: the band (FillBandRect), and when `record` is set
  // also appended there. The band must outlive the drawing.
  void SetTarget(const TBand* band, std::vector<TFillRun>* record = nullptr) {
    band_ = band;
    record_ = record;
  }

  void SetLineClip(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);  // inclusive
  // Flushes a pending polyline, then takes the widths for the lines after.
  void SetLineWidth(double widthX, double widthY);

  void PathMoveTo(double x, double y);
  void PathLineTo(double x, double y);
  void PathFlush();

  // One segment whose ends are cut by the codes of TEmCut; leaves the path
  // alone. true when the segment had a length.
  bool DrawCutLine(double x1, double y1, TEmCut cut1, double x2, double y2, TEmCut cut2, double widthX,
                   double widthY);

  // A segment P1 -> P2 whose ends are cut along c1 and c2. A joined end uses
  // the offset given in O1 or O2 (when it really leans along the segment);
  // otherwise the offset is computed and stored there. false for a segment
  // shorter than 10^-6 pixel.
  bool DrawThickSegment(TVector p1, TVector c1, bool joined1, TVector& o1, TVector p2, TVector c2, bool joined2,
                        TVector& o2, double hx, double hy);

  // Fills the quadrilateral with corners centre +- offset at both ends,
  // scanning rows of the cross axis (the second coordinate). Swapped, every
  // point is (y, x) of the band: rows are band columns.
  void FillQuad(TVector centre1, TVector offset1, TVector centre2, TVector offset2, int scanLow, int scanHigh,
                int crossLow, int crossHigh, bool swapped);

 private:
  void DrawPendingSegment(TVector next);
  void Emit(int w, int h, int x, int y);
  void EmitColumns();
  void EmitRowOfColumns(int y);
  std::int64_t RowSpans(int top, int bottom);

  const TBand* band_ = nullptr;
  std::vector<TFillRun>* record_ = nullptr;
  std::int16_t clipLeft_ = 0, clipTop_ = 0, clipRight_ = -1, clipBottom_ = -1;
  double halfX_ = 0, halfY_ = 0;  // (line width - 1) / 2
  TVector start_, current_;       // S and C of the pending segment
  bool open_ = false;             // a segment S -> C is pending
  bool joined_ = false;           // previousEnd_ is valid; the next segment starts from it
  TVector previousEnd_;
  // A rather horizontal quadrilateral's column runs, and the row spans they
  // make (kept to be reused).
  std::vector<TFillRun> columns_;
  std::vector<int> rowLeft_, rowRight_;
  std::vector<std::int64_t> rowCount_;
  std::vector<std::uint8_t> rowWhole_;
  std::vector<std::size_t> nextRow_;
};

}  // namespace zerevuviv
