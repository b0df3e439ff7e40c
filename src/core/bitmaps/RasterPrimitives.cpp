#include "bitmaps/RasterPrimitives.h"

#include <algorithm>
#include <cstring>

namespace zerevuviv {

// Bit counts built up two bits at a time: the counts of 00, 01, 10, 11 are
// n, n + 1, n + 1, n + 2, and so on for each further pair of bits.
#define ZEREVUVIV_B2(n) n, n + 1, n + 1, n + 2
#define ZEREVUVIV_B4(n) ZEREVUVIV_B2(n), ZEREVUVIV_B2(n + 1), ZEREVUVIV_B2(n + 1), ZEREVUVIV_B2(n + 2)
#define ZEREVUVIV_B6(n) ZEREVUVIV_B4(n), ZEREVUVIV_B4(n + 1), ZEREVUVIV_B4(n + 1), ZEREVUVIV_B4(n + 2)
const std::uint16_t BitCountTable[256] = {ZEREVUVIV_B6(0), ZEREVUVIV_B6(1), ZEREVUVIV_B6(1), ZEREVUVIV_B6(2)};
#undef ZEREVUVIV_B6
#undef ZEREVUVIV_B4
#undef ZEREVUVIV_B2

namespace {

using Int64 = std::int64_t;

bool IsPixelDepth(int depth) { return depth == 1 || depth == 2 || depth == 4 || depth == 8; }

// ORs 1 bits into row bits first .. last (inclusive, first <= last), whole
// bytes at once.
void SetBits(std::uint8_t* row, Int64 first, Int64 last) {
  const Int64 firstByte = first >> 3, lastByte = last >> 3;
  const std::uint8_t firstMask = std::uint8_t(0xFF >> (first & 7));
  const std::uint8_t lastMask = std::uint8_t(0xFF << (7 - (last & 7)));
  if (firstByte == lastByte) {
    row[firstByte] |= firstMask & lastMask;
    return;
  }
  row[firstByte] |= firstMask;
  std::memset(row + firstByte + 1, 0xFF, std::size_t(lastByte - firstByte - 1));
  row[lastByte] |= lastMask;
}

// Without a popcount instruction in the baseline, the compiler's builtin
// is a library call; this is the same count inline.
std::uint32_t BitCount64(std::uint64_t v) {
  v -= (v >> 1) & 0x5555555555555555ull;
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return std::uint32_t((v * 0x0101010101010101ull) >> 56);
}

bool BitAt(const std::uint8_t* row, Int64 x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// The first ink pixel at or after x, or end; whole blank bytes are skipped.
Int64 NextInk(const std::uint8_t* row, Int64 x, Int64 end) {
  while (x < end) {
    if ((x & 63) == 0 && x + 64 <= end) {
      std::uint64_t eight;
      std::memcpy(&eight, row + (x >> 3), 8);
      if (eight == 0) {
        x += 64;
        continue;
      }
    }
    if ((x & 7) == 0 && row[x >> 3] == 0) {
      x += 8;
      continue;
    }
    if (BitAt(row, x)) return x;
    ++x;
  }
  return end;
}

// The first paper pixel at or after x, or end; whole solid bytes are skipped.
Int64 NextPaper(const std::uint8_t* row, Int64 x, Int64 end) {
  while (x < end) {
    if ((x & 7) == 0 && row[x >> 3] == 0xFF) {
      x += 8;
      continue;
    }
    if (!BitAt(row, x)) return x;
    ++x;
  }
  return end;
}

// Walks the cells of source pixels that successive scaled pixels cover,
// with an incremental quotient and remainder instead of a division each.
// Invariant: next * dstSize + remainder = (scaled index) * srcSize.
class TCellWalk {
 public:
  TCellWalk(Int64 srcSize, Int64 dstSize, Int64 firstScaled)
      : dstSize_(dstSize), quotient_(srcSize / dstSize), remainder_(srcSize % dstSize) {
    next_ = firstScaled * srcSize / dstSize;
    rest_ = firstScaled * srcSize - next_ * dstSize;
  }

  // The cell of the current scaled pixel: `begin` and `count` >= 1 source
  // pixels (one pixel when enlarging); then steps to the next scaled pixel.
  void Next(Int64& begin, Int64& count) {
    Int64 end = next_ + quotient_;
    rest_ += remainder_;
    if (rest_ >= dstSize_) {
      rest_ -= dstSize_;
      ++end;
    }
    begin = next_;
    count = end > next_ ? end - next_ : 1;
    next_ = end;
  }

 private:
  Int64 dstSize_, quotient_, remainder_;
  Int64 next_ = 0, rest_ = 0;
};

void OrPixel(std::uint8_t* row, Int64 x, int depth, unsigned level) {
  const Int64 bit = x * depth;
  const int shift = 8 - depth - int(bit & 7);
  row[bit >> 3] |= std::uint8_t(level << shift);
}

// One scaled row at depth > 1: each cell's share of ink, rounded up, as a level.
void ScaleCells(const std::uint8_t* srcRow, std::size_t srcStride, int cellRows, int srcW, int dstW, Int64 x0,
                Int64 cols, std::uint8_t* dstRow, Int64 dx, int depth) {
  const Int64 maxLevel = (Int64(1) << depth) - 1;
  TCellWalk cells(srcW, dstW, x0);
  for (Int64 k = 0; k < cols; ++k) {
    Int64 begin, width;
    cells.Next(begin, width);
    const Int64 ink = CountInk(srcRow, std::ptrdiff_t(srcStride), int(begin), int(width), cellRows);
    if (ink == 0) continue;
    const Int64 cell = width * cellRows;
    const Int64 level = (2 * maxLevel * ink + 2 * cell - 1) / (2 * cell);
    OrPixel(dstRow, dx + k, depth, unsigned(level));
  }
}

Int64 FloorDiv8(Int64 v) { return v >= 0 ? v / 8 : -((-v + 7) / 8); }

// The 8 source bits from bit q on (q relative to s, possibly negative);
// bytes outside 0 .. lastByte read as 0.
std::uint8_t SourceByteChecked(const std::uint8_t* s, Int64 q, Int64 lastByte) {
  const Int64 byte = FloorDiv8(q);
  const int r = int(q - byte * 8);
  const unsigned high = byte >= 0 && byte <= lastByte ? s[byte] : 0;
  const unsigned low = r != 0 && byte + 1 >= 0 && byte + 1 <= lastByte ? s[byte + 1] : 0;
  return std::uint8_t(high << r | (r != 0 ? low >> (8 - r) : 0));
}

// ORs n >= 1 bits of s from bit srcBit on into d from bit dstBit on, whatever
// the two offsets within their bytes.
void OrBits(const std::uint8_t* s, Int64 srcBit, std::uint8_t* d, Int64 dstBit, Int64 n) {
  s += srcBit >> 3;
  d += dstBit >> 3;
  const int srcOffset = int(srcBit & 7), dstOffset = int(dstBit & 7);
  const Int64 lastSrcByte = (srcOffset + n - 1) >> 3;
  const Int64 lastDstByte = (dstOffset + n - 1) >> 3;
  const Int64 skew = srcOffset - dstOffset;  // source bit of destination bit 0
  const std::uint8_t firstMask = std::uint8_t(0xFF >> dstOffset);
  const std::uint8_t lastMask = std::uint8_t(0xFF << (7 - ((dstOffset + n - 1) & 7)));
  if (lastDstByte == 0) {
    d[0] |= SourceByteChecked(s, skew, lastSrcByte) & firstMask & lastMask;
    return;
  }
  d[0] |= SourceByteChecked(s, skew, lastSrcByte) & firstMask;
  // Every bit of the middle destination bytes is wanted, so both source
  // bytes they draw from lie inside the source range.
  const int r = int(skew & 7);
  const std::uint8_t* p = s + ((8 + skew) >> 3);  // the source byte of destination byte 1
  if (r == 0) {
    for (Int64 k = 1; k < lastDstByte; ++k, ++p) d[k] |= p[0];
  } else {
    for (Int64 k = 1; k < lastDstByte; ++k, ++p) d[k] |= std::uint8_t(p[0] << r | p[1] >> (8 - r));
  }
  d[lastDstByte] |= SourceByteChecked(s, 8 * lastDstByte + skew, lastSrcByte) & lastMask;
}

}  // namespace

std::uint32_t CountInk(const std::uint8_t* src, std::ptrdiff_t stride, int x0, int width, int rows) {
  if (width <= 0 || rows <= 0 || x0 < 0) return 0;
  const Int64 end = Int64(x0) + width;
  const Int64 b0 = x0 / 8;
  const Int64 b1 = end / 8;
  const int s = x0 % 8, t = int(end % 8);
  std::uint32_t count = 0;
  const std::uint8_t* row = src;
  if (s + width <= 16) {
    // The cell of a shrunk glyph: at most two bytes of every row, one mask.
    const unsigned mask = (0xFFFFu >> s) & (0xFFFFu << (16 - s - width));
    const bool twoBytes = s + width > 8;
    for (int y = 0; y < rows; ++y, row += stride) {
      const unsigned bits = (unsigned(row[b0]) << 8 | (twoBytes ? row[b0 + 1] : 0u)) & mask;
      count += BitCountTable[bits >> 8] + BitCountTable[bits & 0xFF];
    }
    return count;
  }
  // Wider: the first and last bytes partly, the bytes between whole.
  const std::uint8_t firstMask = std::uint8_t(0xFF >> s), lastMask = std::uint8_t((0xFF00 >> t) & 0xFF);
  const bool maskedFirst = s != 0, maskedLast = t != 0;
  for (int y = 0; y < rows; ++y, row += stride) {
    Int64 b = b0;
    if (maskedFirst) count += BitCountTable[row[b++] & firstMask];
    // Eight bytes at a time: wide cells of large pictures shrunk far.
    for (; b + 8 <= b1; b += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, row + b, 8);
      if (eight != 0) count += BitCount64(eight);
    }
    for (; b < b1; ++b) count += BitCountTable[row[b]];
    if (maskedLast) count += BitCountTable[row[b1] & lastMask];
  }
  return count;
}

void ScaleRow(const std::uint8_t* srcRow, int srcW, std::uint8_t* dstRow, int dstW, int firstCol, int lastCol,
              int dstBit) {
  if (srcW <= 0 || dstW <= 0 || firstCol < 0 || lastCol < firstCol) return;
  // The scan ends with the cell of lastCol, so that runs in its last source
  // pixels are not lost when reducing by 2 or more.
  const Int64 a0 = Int64(firstCol) * srcW / dstW;
  const Int64 a1 = std::min<Int64>(srcW - 1, (Int64(lastCol + 1) * srcW + dstW - 1) / dstW - 1);
  const Int64 half = srcW / 2;
  // Invariant: every run of ink starting before a has been mapped.
  for (Int64 a = NextInk(srcRow, a0, a1 + 1); a <= a1; a = NextInk(srcRow, a, a1 + 1)) {
    const Int64 b = NextPaper(srcRow, a, a1 + 1);  // the run is a .. b - 1
    const Int64 first = std::clamp<Int64>((Int64(dstW) * a + half) / srcW, firstCol, lastCol);
    const Int64 last = std::clamp<Int64>((Int64(dstW) * (b - 1) + half) / srcW, firstCol, lastCol);
    SetBits(dstRow, first - firstCol + dstBit, last - firstCol + dstBit);
    a = b;
  }
}

int ScaleBitmap(const TRowWindow& src, int dstW, int dstH, const TRasterRect& scaled, const TBitmapView& bitmap,
                TRasterPoint at) {
  const TBitmapView dst = bitmap;  // a copy the compiler knows no destination byte overwrites
  const int srcW = src.rows.width, srcH = src.imageHeight, depth = dst.depth;
  if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0 || dst.width <= 0 || dst.height <= 0) return 0;
  if (!IsPixelDepth(depth)) return 0;
  TRasterRect part = scaled;
  ClipCopy(part, at, dstW, dstH, dst.width, dst.height);
  if (part.Empty()) return 0;

  const std::uint8_t* const srcBits = src.rows.bits;
  const std::size_t srcStride = src.rows.rowBytes;
  const Int64 firstRow = src.firstRow, lastRow = Int64(src.firstRow) + src.rows.height - 1;
  const Int64 firstCol = part.x, cols = part.w, rows = part.h, atX = at.x, atY = at.y;
  std::uint8_t* const firstDstRow = dst.Row(atY);
  const std::ptrdiff_t dstStep = dst.RowStep();
  TCellWalk rowCells(srcH, dstH, part.y);
  for (Int64 m = 0; m < rows; ++m) {
    Int64 i, count;
    rowCells.Next(i, count);  // source rows i .. i + count - 1
    if (i < firstRow || i + count - 1 > lastRow) return 1;
    const std::uint8_t* srcRow = srcBits + std::size_t(i - firstRow) * srcStride;
    std::uint8_t* dstRow = firstDstRow + m * dstStep;
    if (depth == 1) {
      for (Int64 k = 0; k < count; ++k)
        ScaleRow(srcRow + std::size_t(k) * srcStride, srcW, dstRow, dstW, int(firstCol), int(firstCol + cols - 1),
                 int(atX));
    } else {
      ScaleCells(srcRow, srcStride, int(count), srcW, dstW, firstCol, cols, dstRow, atX, depth);
    }
  }
  return 0;
}

void OrBlit(const TConstBitmapView& src, TRasterRect from, const TBitmapView& dst, TRasterPoint to) {
  if (src.bits == nullptr || dst.bits == nullptr || src.depth != dst.depth || src.depth <= 0) return;
  if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) return;
  from.x = std::max<Int64>(from.x, 0);
  from.y = std::max<Int64>(from.y, 0);
  ClipCopy(from, to, src.width, src.height, dst.width, dst.height);
  if (from.Empty()) return;
  // Locals the compiler knows no destination byte overwrites.
  const std::uint8_t* srcRow = src.Row(from.y);
  std::uint8_t* dstRow = dst.Row(to.y);
  const std::ptrdiff_t srcStep = src.RowStep(), dstStep = dst.RowStep();
  const Int64 depth = src.depth, srcBit = from.x * depth, dstBit = to.x * depth, bits = from.w * depth;
  for (Int64 row = 0; row < from.h; ++row)
    OrBits(srcRow + row * srcStep, srcBit, dstRow + row * dstStep, dstBit, bits);
}

void FillBandRect(const TBand& band, int w, int h, int x, int y) {
  if (!band.Active() || !IsPixelDepth(band.depth)) return;
  const TBitmapView bitmap = band.Bitmap();
  const TRasterRect inBand{band.left, band.top, std::min(band.right - band.left, bitmap.width), bitmap.height};
  const TRasterRect fill = TRasterRect{x, y, w, h}.Intersection(inBand);
  if (fill.Empty()) return;
  const Int64 firstBit = (fill.x - band.left) * band.depth;
  const Int64 lastBit = (fill.Right() - band.left) * band.depth - 1;
  for (Int64 row = fill.y; row < fill.Bottom(); ++row) SetBits(bitmap.Row(row - band.top), firstBit, lastBit);
}

}  // namespace zerevuviv
