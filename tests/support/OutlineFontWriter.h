// Writes Chinese outline font files of kinds 1, 2 and 3 from glyph outlines,
// and "ccfonts.def" texts, for test fixtures and for the hzfont tool.
//
//   OutlineGlyph box = {OutlineContour{{2, 2}, {LineTo(9, 2), LineTo(9, 9), LineTo(2, 9)}}};
//   OutlineFontWriter w(OutlineKeyIndexed, 16, 16);   // kind 1, 16 x 16 grid
//   w.SetCount(3760);                                 // characters 0 .. 3759
//   w.AddGlyph(0, box);                               // contours in design units
//   w.AddCommands(1, {2, 5, 0, 0, 3, 0, 0, 254, 255}); // any decoded command bytes
//   std::vector<std::uint8_t> bytes = w.Bytes();
//
// Characters without a glyph get an empty outline (the end-of-glyph command
// alone); a record longer than 65535 bytes throws std::length_error. Contours are closed implicitly: the last point joins the first.
// Design coordinates lie in 0 .. W - 1 and 0 .. H - 1; the grid is at most
// 256 x 256 so that every step fits one operand byte. The forced header
// values and RecordBytes() make damaged files.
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

// The decoded command bytes of a glyph: each contour starts with an
// absolute point, runs of lines become polylines, curves curve commands;
// 254 after each contour, 255 at the end. Throws std::invalid_argument for
// a point outside the grid or a grid larger than 256.
std::vector<std::uint8_t> OutlineCommands(const OutlineGlyph& glyph, int designWidth, int designHeight);

class OutlineFontWriter {
 public:
  OutlineFontWriter(int kind, int designWidth, int designHeight, int firstCode = 0);

  // Characters 0 .. count - 1; by default one past the highest glyph added.
  OutlineFontWriter& SetCount(int count);
  OutlineFontWriter& AddGlyph(int code, const OutlineGlyph& glyph);
  // A record of decoded command bytes as they are, well-formed or not.
  OutlineFontWriter& AddCommands(int code, std::vector<std::uint8_t> commands);

  // Header values written instead of the true ones.
  OutlineFontWriter& ForceMagic(std::uint8_t first, std::uint8_t second);
  OutlineFontWriter& ForceKindByte(std::uint8_t kind);
  OutlineFontWriter& ForceLastCode(int lastCode);
  // Kind 3: node k's next node for `bit` (nodes count from 1).
  OutlineFontWriter& ForceTreeNext(int node, int bit, std::uint8_t next);

  int Kind() const { return kind_; }
  int Count() const;
  // The stored (encoded) bytes of character `code`'s record.
  std::vector<std::uint8_t> RecordBytes(int code) const;
  std::vector<std::uint8_t> Bytes() const;
  bool WriteFile(const std::string& path) const;

 private:
  std::vector<std::uint8_t> Commands(int code) const;
  std::vector<std::uint8_t> KeyEncoded(int code) const;
  void BuildTree() const;
  std::vector<std::uint8_t> TreeEncoded(int code) const;
  std::vector<std::uint8_t> Header() const;

  int kind_, designWidth_, designHeight_, firstCode_;
  std::optional<int> count_;
  std::map<int, std::vector<std::uint8_t>> commands_;
  std::optional<std::pair<std::uint8_t, std::uint8_t>> magic_;
  std::optional<std::uint8_t> kindByte_;
  std::optional<int> lastCode_;
  std::vector<std::pair<std::pair<int, int>, std::uint8_t>> treeOverrides_;

  // Kind 3: the code tree and each byte value's code (bits, most significant first).
  mutable std::vector<TOutlineTreeNode> tree_;
  mutable std::vector<std::vector<bool>> codes_;
};

// A "ccfonts.def" text: one "name scale" pair per line, for slots 0, 1, ...
std::string SlotFontsDefinition(const std::vector<std::pair<std::string, double>>& slots);

}  // namespace zerevuviv
