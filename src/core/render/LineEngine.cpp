#include "render/LineEngine.h"

#include <algorithm>
#include <limits>
#include <cmath>

#include "render/EdgeWalk.h"
#include "options/NumberParsing.h"

namespace zerevuviv {

namespace {

using Int64 = std::int64_t;

constexpr double MinPathStep = 1e-6;         // pixels: a shorter lineto is ignored
constexpr double MinSquaredLength = 1e-12;   // squared pixels: a shorter segment has no length
constexpr double ParallelLimit = 0.01;       // |c x d| below it: the cut runs along the segment
constexpr double LeanLimit = 0.01;           // |O . u| below it: a join offset is perpendicular
constexpr double LongMitre = 0.0625;         // s^2 below it: the mitre is over four half-widths long
constexpr Int64 NoSpan = 32767;
// Column runs at least this tall on the average are filled by rows.
constexpr std::int64_t ThickColumnRows = 16;              // an empty span is [NoSpan, -NoSpan]

TVector operator+(TVector a, TVector b) { return {a.x + b.x, a.y + b.y}; }
TVector operator-(TVector a, TVector b) { return {a.x - b.x, a.y - b.y}; }
TVector operator-(TVector a) { return {-a.x, -a.y}; }
TVector Scaled(TVector a, double f) { return {a.x * f, a.y * f}; }
double Dot(TVector a, TVector b) { return a.x * b.x + a.y * b.y; }
double Length(TVector a) { return std::sqrt(Dot(a, a)); }

// Nearest integer, halves away from zero.
Int64 Nearest(double v) { return RoundLong(v); }

struct TPoint {
  Int64 x, y;
};

bool Between(Int64 v, Int64 a, Int64 b) { return a <= b ? a <= v && v <= b : b <= v && v <= a; }

// One edge of the quadrilateral, from `from` to `to`, crossing the scanned
// rows in turn; its x at row y follows the slope dx / dy (not necessarily
// its own).
class TQuadEdge {
 public:
  TQuadEdge(TPoint from, TPoint to, Int64 dx, Int64 dy, Int64 firstRow)
      : from_(from), to_(to), flat_(dy == 0), walk_(from.x, from.y, dx, flat_ ? 1 : dy, firstRow) {}

  // The span of row y grows by where the edge crosses it; then the walk
  // moves on to row y + 1.
  void AddCrossing(Int64 y, Int64& xmin, Int64& xmax) {
    if (Between(y, from_.y, to_.y)) {
      if (flat_) {
        xmin = std::min({xmin, from_.x, to_.x});
        xmax = std::max({xmax, from_.x, to_.x});
      } else if (const Int64 x = walk_.X(); Between(x, from_.x, to_.x)) {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
      }
    }
    walk_.Step();
  }

 private:
  TPoint from_, to_;
  bool flat_;
  TEdgeWalk walk_;
};

}  // namespace

TVector CutOffset(TVector d, TVector c, TVector u, double hx, double hy) {
  if (std::fabs(c.x * d.y - c.y * d.x) < ParallelLimit) return {u.y * hx, -u.x * hy};
  const TVector cut = Scaled(c, 1.0 / Length(c));
  const TVector sum = cut + u;
  const double sumLength = Length(sum);
  if (!(sumLength > 0)) return {cut.y * hx, -cut.x * hy};  // the cut turns straight back
  const TVector bisector = Scaled(sum, 1.0 / sumLength);
  const double along = Dot(bisector, u);
  const double s2 = 1.0 - along * along;
  if (s2 < LongMitre) return {cut.y * hx, -cut.x * hy};
  const double s = std::sqrt(s2);
  return {bisector.x * hx / s, bisector.y * hy / s};
}

void TLineEngine::SetLineClip(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) {
  clipLeft_ = left;
  clipTop_ = top;
  clipRight_ = right;
  clipBottom_ = bottom;
}

void TLineEngine::SetLineWidth(double widthX, double widthY) {
  PathFlush();
  halfX_ = (widthX - 1) * 0.5;
  halfY_ = (widthY - 1) * 0.5;
}

void TLineEngine::PathMoveTo(double x, double y) {
  PathFlush();
  start_ = current_ = TVector{x, y};
}

void TLineEngine::PathLineTo(double x, double y) {
  if (std::fabs(x - current_.x) + std::fabs(y - current_.y) < MinPathStep) return;
  const TVector point{x, y};
  if (open_) DrawPendingSegment(point - current_);
  current_ = point;
  open_ = true;
}

void TLineEngine::PathFlush() {
  if (open_) DrawPendingSegment(current_ - start_);  // a square end
  open_ = false;
  joined_ = false;
}

// The pending segment S -> C ends on the cut that bisects its angle with the
// next segment's direction, so the next segment starts from the same corners.
void TLineEngine::DrawPendingSegment(TVector next) {
  TVector end;
  if (DrawThickSegment(start_, start_ - current_, joined_, previousEnd_, current_, next, false, end, halfX_,
                       halfY_)) {
    joined_ = true;
    previousEnd_ = end;
    start_ = current_;
  } else {
    joined_ = false;  // no length: the next segment starts from the same S
  }
}

bool TLineEngine::DrawCutLine(double x1, double y1, TEmCut cut1, double x2, double y2, TEmCut cut2, double widthX,
                              double widthY) {
  const TVector d{x2 - x1, y2 - y1};
  using C = TEmCut;
  const TVector c1 = cut1 == C::Horizontal ? TVector{d.x, -d.y} : cut1 == C::Vertical ? TVector{-d.x, d.y} : -d;
  const TVector c2 = cut2 == C::Horizontal ? TVector{-d.x, d.y} : cut2 == C::Vertical ? TVector{d.x, -d.y} : d;
  TVector scratch1, scratch2;
  return DrawThickSegment({x1, y1}, c1, false, scratch1, {x2, y2}, c2, false, scratch2, (widthX - 1) * 0.5,
                          (widthY - 1) * 0.5);
}

bool TLineEngine::DrawThickSegment(TVector p1, TVector c1, bool joined1, TVector& o1, TVector p2, TVector c2,
                                   bool joined2, TVector& o2, double hx, double hy) {
  const TVector d = p2 - p1;
  if (!(Dot(d, d) >= MinSquaredLength)) return false;
  const TVector u = Scaled(d, 1.0 / Length(d));
  if (joined1 && std::fabs(Dot(o1, u)) < LeanLimit) {
    joined1 = false;
    c1 = TVector{};
  }
  if (joined2 && std::fabs(Dot(o2, u)) < LeanLimit) {
    joined2 = false;
    c2 = TVector{};
  }
  hx = std::max(hx, 0.0);
  hy = std::max(hy, 0.0);
  if (!joined1) o1 = CutOffset(d, c1, u, hx, hy);
  if (!joined2) o2 = CutOffset(d, -c2, u, hx, hy);
  // Both offsets to the same side of the line.
  if (o1.y * u.x > o1.x * u.y) o1 = -o1;
  if (o2.y * u.x > o2.x * u.y) o2 = -o2;

  // A segment whose corners all lie beyond one side of the clip (by more
  // than their rounding) draws nothing there and costs no more than this.
  const double left = std::min({p1.x - std::fabs(o1.x), p2.x - std::fabs(o2.x)});
  const double right = std::max({p1.x + std::fabs(o1.x), p2.x + std::fabs(o2.x)});
  const double top = std::min({p1.y - std::fabs(o1.y), p2.y - std::fabs(o2.y)});
  const double bottom = std::max({p1.y + std::fabs(o1.y), p2.y + std::fabs(o2.y)});
  if (!(right >= clipLeft_ - 1 && left <= clipRight_ + 1 && bottom >= clipTop_ - 1 && top <= clipBottom_ + 1))
    return true;
  // The quadrilateral is filled from the segment's own ends, not from ends
  // moved onto the clip: a line then has the same pixels wherever band
  // edges cross it. FillQuad keeps to the clip's rows and columns.
  if (std::fabs(d.x) >= std::fabs(d.y)) {  // rather horizontal: scan the band's columns
    FillQuad({p1.y, p1.x}, {-o1.y, -o1.x}, {p2.y, p2.x}, {-o2.y, -o2.x}, clipTop_, clipBottom_, clipLeft_,
             clipRight_, true);
  } else {
    FillQuad(p1, o1, p2, o2, clipLeft_, clipRight_, clipTop_, clipBottom_, false);
  }
  return true;
}

void TLineEngine::FillQuad(TVector centre1, TVector offset1, TVector centre2, TVector offset2, int scanLow,
                           int scanHigh, int crossLow, int crossHigh, bool swapped) {
  // P2 and P4 come from the rounded P1 and P3, so that the width does not
  // depend on where the line lies.
  const TPoint q1{Nearest(centre1.x - offset1.x), Nearest(centre1.y - offset1.y)};
  const TPoint q2{Nearest(q1.x + 2 * offset1.x), Nearest(q1.y + 2 * offset1.y)};
  const TPoint q3{Nearest(centre2.x - offset2.x), Nearest(centre2.y - offset2.y)};
  const TPoint q4{Nearest(q3.x + 2 * offset2.x), Nearest(q3.y + 2 * offset2.y)};
  const Int64 slopeX = q3.x - q1.x, slopeY = q3.y - q1.y;  // both long sides follow the centre line

  const Int64 top = std::min({q1.y, q2.y, q3.y, q4.y}), bottom = std::max({q1.y, q2.y, q3.y, q4.y});
  // The row before the clip is worked out too (not drawn): the first row
  // drawn then joins it as it would if the page were drawn in one band.
  const Int64 first = std::max<Int64>(top, Int64(crossLow) - 1), last = std::min<Int64>(bottom, crossHigh);
  Int64 pmin = -NoSpan, pmax = NoSpan, runStart = first;
  auto emit = [&](Int64 from, Int64 to) {
    from = std::max<Int64>(from, crossLow);
    if (to < from || pmax < pmin || pmax < scanLow || pmin > scanHigh) return;
    // Beyond the scan clip nothing shows; cutting there keeps the sizes small.
    const Int64 low = std::max<Int64>(pmin, scanLow), high = std::min<Int64>(pmax, scanHigh);
    const int rows = int(to - from + 1), width = int(high - low + 1);
    if (swapped) columns_.push_back({rows, width, int(from), int(low)});
    else Emit(width, rows, int(low), int(from));
  };
  columns_.clear();
  TQuadEdge edges[] = {{q1, q3, slopeX, slopeY, first},
                       {q2, q4, slopeX, slopeY, first},
                       {q1, q2, q2.x - q1.x, q2.y - q1.y, first},
                       {q3, q4, q4.x - q3.x, q4.y - q3.y, first}};
  // Invariant: rows runStart .. y - 1 all have the span [pmin, pmax].
  for (Int64 y = first; y <= last; ++y) {
    Int64 xmin = NoSpan, xmax = -NoSpan;
    for (TQuadEdge& edge : edges) edge.AddCrossing(y, xmin, xmax);
    // Consecutive rows touch: a steep thin line has no gaps.
    if (xmin > pmax) xmin = pmax + 1;
    if (xmax < pmin) xmax = pmin - 1;
    if (y == first) {
      runStart = y;
    } else if (xmin != pmin || xmax != pmax) {
      emit(runStart, y - 1);
      runStart = y;
    }
    pmin = xmin;
    pmax = xmax;
  }
  if (first <= last) emit(runStart, last);
  if (swapped) EmitColumns();
}

// A rather horizontal quadrilateral comes as runs of band columns. A thick
// one is filled by rows instead: a column of a tall band touches a byte in
// every row, while a row's span is one fill, so a line then costs what a
// rule of its area costs. The pixels stay those of the columns: a row whose
// columns are not one span (a rounded corner can notch it) is filled from
// the columns that cross it.
void TLineEngine::EmitColumns() {
  std::int64_t cells = 0;
  int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
  for (const TFillRun& run : columns_) {
    cells += std::int64_t(run.w) * run.h;
    top = std::min(top, run.y);
    bottom = std::max(bottom, run.y + run.h - 1);
  }
  const bool thick = !columns_.empty() && cells / std::int64_t(columns_.size()) >= ThickColumnRows;
  const std::int64_t notched = thick ? RowSpans(top, bottom) : 0;
  if (!thick || notched * std::int64_t(columns_.size()) > cells) {
    for (const TFillRun& run : columns_) Emit(run.w, run.h, run.x, run.y);
    return;
  }
  // Rows of the same span are one rectangle.
  int start = top;
  for (int y = top; y <= bottom + 1; ++y) {
    const std::size_t r = std::size_t(y - top), s = std::size_t(start - top);
    if (y <= bottom && !rowWhole_[r]) EmitRowOfColumns(y);
    if (y > top && y <= bottom && rowWhole_[r] && rowWhole_[s] && rowLeft_[r] == rowLeft_[s] &&
        rowRight_[r] == rowRight_[s])
      continue;
    if (y > top && rowWhole_[s] && rowLeft_[s] <= rowRight_[s])
      Emit(rowRight_[s] - rowLeft_[s] + 1, y - start, rowLeft_[s], start);
    start = y;
  }
}

// Row y as the spans of the column runs that cross it (in column order).
void TLineEngine::EmitRowOfColumns(int y) {
  int from = 0, to = -2;
  for (const TFillRun& run : columns_) {
    if (run.y > y || y >= run.y + run.h) continue;
    if (run.x != to + 1) {
      if (to >= from) Emit(to - from + 1, 1, from, y);
      from = run.x;
    }
    to = run.x + run.w - 1;
  }
  if (to >= from) Emit(to - from + 1, 1, from, y);
}

// The leftmost and rightmost column of every row top .. bottom that the
// column runs cover, into rowLeft_ and rowRight_, and whether those columns
// are the row's all (rowWhole_); returns the rows where they are not. Each
// row is taken once from either side (a row's "next row not yet taken" is
// followed), and a count of the columns crossing each row shows the gaps.
std::int64_t TLineEngine::RowSpans(int top, int bottom) {
  const std::size_t rows = std::size_t(bottom - top + 1);
  rowLeft_.assign(rows, std::numeric_limits<int>::max());
  rowRight_.assign(rows, std::numeric_limits<int>::min());
  rowCount_.assign(rows + 1, 0);
  rowWhole_.assign(rows, 1);
  for (const TFillRun& run : columns_) {
    rowCount_[std::size_t(run.y - top)] += run.w;
    rowCount_[std::size_t(run.y - top + run.h)] -= run.w;
  }
  const auto take = [&](auto begin, auto end, std::vector<int>& edge, bool fromLeft) {
    nextRow_.resize(rows + 1);
    for (std::size_t r = 0; r <= rows; ++r) nextRow_[r] = r;
    const auto find = [&](std::size_t r) {
      while (nextRow_[r] != r) r = nextRow_[r] = nextRow_[nextRow_[r]];
      return r;
    };
    for (auto run = begin; run != end; ++run) {
      const std::size_t last = std::size_t(run->y - top + run->h);
      for (std::size_t r = find(std::size_t(run->y - top)); r < last; r = find(r)) {
        edge[r] = fromLeft ? run->x : run->x + run->w - 1;
        nextRow_[r] = r + 1;
      }
    }
  };
  take(columns_.begin(), columns_.end(), rowLeft_, true);
  take(columns_.rbegin(), columns_.rend(), rowRight_, false);
  std::int64_t count = 0, notched = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    count += rowCount_[r];
    const std::int64_t span = rowLeft_[r] <= rowRight_[r] ? std::int64_t(rowRight_[r]) - rowLeft_[r] + 1 : 0;
    if (span != count) {
      rowWhole_[r] = 0;
      ++notched;
    }
  }
  return notched;
}

void TLineEngine::Emit(int w, int h, int x, int y) {
  if (record_ != nullptr) record_->push_back({w, h, x, y});
  if (band_ != nullptr) FillBandRect(*band_, w, h, x, y);
}

}  // namespace zerevuviv
