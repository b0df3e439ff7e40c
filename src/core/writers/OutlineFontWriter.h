// Writes Chinese outline font files of kinds 1, 2 and 3 from glyph outlines,
// and "ccfonts.def" texts: the file format as the reader (OutlineFont.h)
// takes it, used by hzfont and by test fixtures.
//
//   OutlineGlyph box = {OutlineContour{{2, 2}, {LineTo(9, 2), LineTo(9, 9), LineTo(2, 9)}}};
//   TOutlineFontWriter w(TOutlineKind::KeyIndexed, 16, 16);  // kind 1, 16 x 16 grid
//   w.SetCount(3760);                                 // characters 0 .. 3759
//   w.AddGlyph(0, box);                               // contours in design units
//   std::vector<std::uint8_t> bytes = w.Bytes();
//
// Characters without a glyph get an empty outline (the end-of-glyph command
// alone); a record longer than 65535 bytes throws std::length_error.
// Contours are closed implicitly: the last point joins the first. Design
// coordinates lie in 0 .. W - 1 and 0 .. H - 1; the grid is at most 256 x 256
// so that every step, taken modulo the grid, fits one operand byte.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fonts/OutlineFormat.h"

namespace zerevuviv {

struct OutlineDesignPoint {
  int x = 0, y = 0;  // design units, y downward
  bool operator==(const OutlineDesignPoint& other) const { return x == other.x && y == other.y; }
  bool operator!=(const OutlineDesignPoint& other) const { return !(*this == other); }
};

// One step of a contour: a straight line to `to`, or a cubic Bezier curve
// through the control points c1, c2 to `to`.
struct OutlineSegment {
  bool curve = false;
  OutlineDesignPoint c1, c2, to;
};
inline OutlineSegment LineTo(int x, int y) { return OutlineSegment{false, {}, {}, {x, y}}; }
inline OutlineSegment CurveTo(OutlineDesignPoint c1, OutlineDesignPoint c2, OutlineDesignPoint to) {
  return OutlineSegment{true, c1, c2, to};
}

struct OutlineContour {
  OutlineDesignPoint start;
  std::vector<OutlineSegment> segments;
};
using OutlineGlyph = std::vector<OutlineContour>;

// The one-byte step from `from` to `to` along one axis of a grid of `grid`
// units: (to - from) modulo grid, so a move left or up is grid - |d|.
std::uint8_t OutlineStepByte(int from, int to, int grid);

// The decoded command bytes of a glyph: each contour starts with an
// absolute point, runs of lines become polylines, curves curve commands;
// 254 after each contour, 255 at the end. Throws std::invalid_argument for
// a point outside the grid or a grid larger than 256.
std::vector<std::uint8_t> OutlineCommands(const OutlineGlyph& glyph, int designWidth, int designHeight);

class TOutlineFontWriter {
 public:
  TOutlineFontWriter(TOutlineKind kind, int designWidth, int designHeight, int firstCode = 0);
  virtual ~TOutlineFontWriter() = default;
  TOutlineFontWriter(const TOutlineFontWriter&) = default;
  TOutlineFontWriter& operator=(const TOutlineFontWriter&) = default;

  // Characters 0 .. count - 1; by default one past the highest glyph added.
  TOutlineFontWriter& SetCount(int count);
  TOutlineFontWriter& AddGlyph(int code, const OutlineGlyph& glyph);

  TOutlineKind Kind() const { return kind_; }
  int Count() const;
  // The stored (encoded) bytes of character `code`'s record.
  std::vector<std::uint8_t> RecordBytes(int code) const;
  std::vector<std::uint8_t> Bytes() const;
  // Through a file beside `path` and a rename, so that a failed write
  // leaves no half-written font (and keeps an older one).
  bool WriteFile(const std::string& path) const;

 protected:
  // A record of decoded command bytes as they are.
  void SetCommands(int code, std::vector<std::uint8_t> commands);
  // Chances to change the header bytes and the kind-3 tree before they are
  // written (damaged files for tests).
  virtual void AdjustHeader(std::vector<std::uint8_t>& /*header*/) const {}
  virtual void AdjustTree(std::vector<TOutlineTreeNode>& /*tree*/) const {}

 private:
  std::vector<std::uint8_t> Commands(int code) const;
  std::vector<std::uint8_t> KeyEncoded(int code) const;
  void BuildTree() const;
  std::vector<std::uint8_t> TreeEncoded(int code) const;
  std::vector<std::uint8_t> Header() const;

  TOutlineKind kind_;
  int designWidth_, designHeight_, firstCode_;
  std::optional<int> count_;
  std::map<int, std::vector<std::uint8_t>> commands_;

  // Kind 3: the code tree and each byte value's code (bits, most significant first).
  mutable std::vector<TOutlineTreeNode> tree_;
  mutable std::vector<std::vector<bool>> codes_;
};

// A "ccfonts.def" text: one "name scale" pair per line, for slots 0, 1, ...
std::string SlotFontsDefinition(const std::vector<std::pair<std::string, double>>& slots);

}  // namespace zerevuviv
