// Where an edge of a filled quadrilateral crosses consecutive rows: the x of
// from.x + (y - from.y) * dx / dy, with C++'s division truncating toward
// zero, for y, y + 1, y + 2 ..., by additions instead of a division per row.
#pragma once

#include <cstdint>

namespace zerevuviv {

class TEdgeWalk {
 public:
  using Int64 = std::int64_t;

  // The walk starts at row y; dy must not be 0.
  TEdgeWalk(Int64 fromX, Int64 fromY, Int64 dx, Int64 dy, Int64 y) : fromX_(fromX) {
    if (dy < 0) {  // the same quotient with a positive divisor
      dx = -dx;
      dy = -dy;
    }
    dy_ = dy;
    stepQuotient_ = FloorDiv(dx, dy);
    stepRemainder_ = dx - stepQuotient_ * dy;
    const Int64 n = (y - fromY) * dx;
    quotient_ = FloorDiv(n, dy);
    remainder_ = n - quotient_ * dy;
  }

  // The x at the current row.
  Int64 X() const {
    // Invariant: n = quotient_ * dy_ + remainder_ with 0 <= remainder_ < dy_,
    // so n < 0 exactly when quotient_ < 0; truncation rounds a negative
    // inexact quotient up.
    return fromX_ + quotient_ + (quotient_ < 0 && remainder_ != 0 ? 1 : 0);
  }

  void Step() {
    quotient_ += stepQuotient_;
    remainder_ += stepRemainder_;
    if (remainder_ >= dy_) {
      remainder_ -= dy_;
      ++quotient_;
    }
  }

 private:
  static Int64 FloorDiv(Int64 a, Int64 b) {  // b > 0
    const Int64 q = a / b;
    return q * b > a ? q - 1 : q;
  }

  Int64 fromX_;
  Int64 dy_ = 1, stepQuotient_ = 0, stepRemainder_ = 0;
  Int64 quotient_ = 0, remainder_ = 0;
};

}  // namespace zerevuviv
