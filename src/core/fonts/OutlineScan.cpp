#include "fonts/OutlineScan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bitmaps/GlyphTables.h"

namespace zerevuviv {

namespace {

class TScanConverter {
 public:
  TScanConverter(TOutlinePointSource& points, int width, int height, std::uint8_t* bitmap,
                 std::vector<std::uint8_t>& workArea)
      : points_(points), width_(width), height_(height), rowBytes_(GlyphRowBytes(width)), bitmap_(bitmap),
        work_(workArea.data()), rowWords_(workArea.size() / (2 * std::size_t(height))) {}

  int Run();

 private:
  enum TRead { ReadPoint, ReadContourEnd, ReadGlyphEnd };

  int Read(TRead& what, TPixelPoint& point);
  int Contour(const TPixelPoint& first);
  int Vertex(const TPixelPoint& p0, const TPixelPoint& p1, const TPixelPoint& p2, int dy01, int dy12);
  int Edge(TPixelPoint a, TPixelPoint b);
  int Fill();

  void Span(int xa, int xb, int y);
  int Cross(int x, int y);
  std::uint16_t Word(std::size_t row, std::size_t k) const;
  void SetWord(std::size_t row, std::size_t k, std::uint16_t value);

  TOutlinePointSource& points_;
  const int width_, height_;
  const std::size_t rowBytes_;
  std::uint8_t* bitmap_;
  std::uint8_t* work_;
  const std::size_t rowWords_;  // C: the count word and up to C - 1 crossings per row
  int hmin_ = 0, hmax_ = 0;     // the current run of horizontal edges
};

// The work area is raw bytes; its 16-bit words are copied in and out.
std::uint16_t TScanConverter::Word(std::size_t row, std::size_t k) const {
  std::uint16_t value;
  std::memcpy(&value, work_ + 2 * (row * rowWords_ + k), 2);
  return value;
}

void TScanConverter::SetWord(std::size_t row, std::size_t k, std::uint16_t value) {
  std::memcpy(work_ + 2 * (row * rowWords_ + k), &value, 2);
}

// Sets pixels xa..xb of row y, whole bytes at a time. Points lie inside the
// bitmap, so the clamps only guard against a caller's mistake.
void TScanConverter::Span(int xa, int xb, int y) {
  if (y < 0 || y >= height_) return;
  xa = std::max(xa, 0);
  xb = std::min(xb, width_ - 1);
  if (xa > xb) return;
  std::uint8_t* row = bitmap_ + std::size_t(y) * rowBytes_;
  const int first = xa / 8, last = xb / 8;
  const std::uint8_t head = std::uint8_t(0xFF >> (xa % 8));
  const std::uint8_t tail = std::uint8_t(0xFF << (7 - xb % 8));
  if (first == last) {
    row[first] |= head & tail;
    return;
  }
  row[first] |= head;
  std::memset(row + first + 1, 0xFF, std::size_t(last - first - 1));
  row[last] |= tail;
}

int TScanConverter::Cross(int x, int y) {
  if (y < 0 || y >= height_) return 0;
  const std::uint16_t count = Word(std::size_t(y), 0);
  if (std::size_t(count) + 1 >= rowWords_) return outline_error::WorkArea;
  SetWord(std::size_t(y), std::size_t(count) + 1, std::uint16_t(x));
  SetWord(std::size_t(y), 0, std::uint16_t(count + 1));
  return 0;
}

int TScanConverter::Read(TRead& what, TPixelPoint& point) {
  TOutlineStep step;
  if (int e = points_.NextPoint(step)) return e;
  what = step.event == TOutlineEvent::Point        ? ReadPoint
         : step.event == TOutlineEvent::ContourEnd ? ReadContourEnd
                                                    : ReadGlyphEnd;
  point = step.point;
  return 0;
}

// Every row from the upper end point to the row above the lower one gets the
// run of pixels the edge covers there; every row strictly between the end
// points gets one crossing, where the edge enters it.
int TScanConverter::Edge(TPixelPoint a, TPixelPoint b) {
  if (b.y < a.y) std::swap(a, b);
  if (a.x == b.x) {
    for (int y = a.y + 1; y < b.y; ++y)
      if (int e = Cross(a.x, y)) return e;
    return 0;
  }
  const int dx = b.x - a.x, dy = b.y - a.y;
  int error = dy / 2, x = a.x, y = a.y;
  for (;;) {
    int next = x;
    if (dx < 0) {
      error -= dx;
      if (error >= dy) {
        next = x - error / dy;
        error %= dy;
      }
      Span(next, x, y);
    } else {
      error += dx;
      if (error >= dy) {
        next = x + error / dy;
        error %= dy;
      }
      Span(x, next, y);
    }
    if (++y >= b.y) return 0;
    if (int e = Cross(next, y)) return e;
    x = next;
  }
}

// The vertex p1 between the edges p0 -> p1 and p1 -> p2 (p1 != p2): its
// crossing, if the outline passes through its row, and the edge out of it.
int TScanConverter::Vertex(const TPixelPoint& p0, const TPixelPoint& p1, const TPixelPoint& p2, int dy01,
                           int dy12) {
  if (dy01 == 0) {
    hmin_ = std::min(hmin_, p1.x);
    hmax_ = std::max(hmax_, p1.x);
    if (dy12 == 0) return 0;
    Span(hmin_, hmax_, p1.y);
    if (dy12 < 0)
      if (int e = Cross(p1.x, p1.y)) return e;
    return Edge(p1, p2);
  }
  if (dy12 == 0) {
    hmin_ = hmax_ = p1.x;
    return dy01 > 0 ? Cross(p1.x, p1.y) : 0;
  }
  if ((dy01 > 0) == (dy12 > 0)) {
    if (int e = Cross(p1.x, p1.y)) return e;
    return Edge(p1, p2);
  }
  // A top or a bottom: no crossing, but the pixels the two edges cover near it.
  if (int e = Edge(p1, p2)) return e;
  const int xl = p0.x < p1.x ? p1.x - (std::abs(p1.x - p0.x) / std::abs(dy01) + 1) / 2 : p1.x;
  const int xr = p1.x < p2.x ? p1.x + (std::abs(p2.x - p1.x) / std::abs(dy12) + 1) / 2 : p1.x;
  Span(xl, xr, p1.y);
  return 0;
}

// One contour from its first point F; every vertex of the closed contour is
// visited once: S first, then the points in order, then the last point with
// the edge back to F, then F with the edge to S.
int TScanConverter::Contour(const TPixelPoint& first) {
  TRead what = ReadPoint;
  TPixelPoint p0 = first, p1;
  do {
    if (int e = Read(what, p1)) return e;
    if (what == ReadGlyphEnd) return outline_error::Command;
    if (what == ReadContourEnd) {
      Span(p0.x, p0.x, p0.y);
      return 0;
    }
  } while (p1 == p0);
  const TPixelPoint second = p1;
  int dy01 = p1.y - p0.y;
  hmin_ = hmax_ = p1.x;
  int closing = 0;
  while (closing < 3) {
    TPixelPoint p2;
    if (closing == 2) {
      p2 = second;
      closing = 3;
    } else {
      do {
        if (int e = Read(what, p2)) return e;
        if (what == ReadGlyphEnd) return outline_error::Command;
      } while (what == ReadPoint && p2 == p1);
      if (what == ReadContourEnd) {
        p2 = first;
        closing = 2;
      }
    }
    const int dy12 = p2.y - p1.y;
    if (int e = Vertex(p0, p1, p2, dy01, dy12)) return e;
    p0 = p1;
    p1 = p2;
    dy01 = dy12;
  }
  if (dy01 == 0) {
    hmin_ = std::min(hmin_, p1.x);
    hmax_ = std::max(hmax_, p1.x);
    Span(hmin_, hmax_, p1.y);
  }
  return 0;
}

// Sorted crossings c1 c2 c3 c4 ... of each row fill c1..c2, c3..c4, ...
int TScanConverter::Fill() {
  for (int y = 0; y < height_; ++y) {
    const std::size_t row = std::size_t(y);
    const std::size_t count = Word(row, 0);
    // Insertion sort: rows hold few crossings.
    for (std::size_t k = 2; k <= count; ++k) {
      const std::uint16_t value = Word(row, k);
      std::size_t m = k;
      for (; m > 1 && Word(row, m - 1) > value; --m) SetWord(row, m, Word(row, m - 1));
      SetWord(row, m, value);
    }
    if (count % 2 != 0) return outline_error::OddCrossings;
    for (std::size_t k = 1; k < count; k += 2) Span(Word(row, k), Word(row, k + 1), y);
  }
  return 0;
}

int TScanConverter::Run() {
  std::memset(bitmap_, 0, rowBytes_ * std::size_t(height_));
  if (rowWords_ == 0) return outline_error::WorkArea;
  for (int y = 0; y < height_; ++y) SetWord(std::size_t(y), 0, 0);
  for (;;) {
    TRead what = ReadContourEnd;
    TPixelPoint first;
    while (what == ReadContourEnd)
      if (int e = Read(what, first)) return e;
    if (what == ReadGlyphEnd) return Fill();
    if (int e = Contour(first)) return e;
  }
}

}  // namespace

int ScanOutline(TOutlinePointSource& points, int width, int height, std::uint8_t* bitmap,
                std::vector<std::uint8_t>& workArea) {
  if (width < 1 || height < 1) return outline_error::Size;
  return TScanConverter(points, width, height, bitmap, workArea).Run();
}

int RenderOutlineGlyph(TOutlineFont& font, int code, int width, int height, std::vector<std::uint8_t>& bitmap,
                       std::vector<std::uint8_t>& workArea) {
  if (!font.IsOpen()) return outline_error::NoFont;
  if (code < 0 || code >= font.Count()) return outline_error::Code;
  if (width < 1 || height < 1) return outline_error::Size;
  if (bitmap.size() < GlyphBytes(width, height)) bitmap.resize(GlyphBytes(width, height));
  if (int e = font.BeginGlyph(code, width, height)) return e;
  return ScanOutline(font, width, height, bitmap.data(), workArea);
}

int RenderOutlineRecord(const TOutlineFont& font, const TOutlineRecord& record, int width, int height,
                        std::uint8_t* bitmap, std::vector<std::uint8_t>& workArea) {
  if (width >= 1 && height >= 1) std::memset(bitmap, 0, GlyphBytes(width, height));
  if (!font.IsOpen()) return outline_error::NoFont;
  if (record.code < 0 || record.code >= font.Count()) return outline_error::Code;
  if (width < 1 || height < 1) return outline_error::Size;
  TOutlineGlyphDecoder glyph(font, record, width, height);
  return ScanOutline(glyph, width, height, bitmap, workArea);
}

}  // namespace zerevuviv
