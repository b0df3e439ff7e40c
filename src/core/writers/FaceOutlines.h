// Outline font files made from TrueType / OpenType faces (through
// FreeType): every glyph's contours in font units, with TrueType's
// quadratic curves raised exactly to cubics and CFF cubics kept, mapped to
// the design grid with the em square filling it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "fonts/Gb2312Unicode.h"
#include "writers/OutlineFontWriter.h"
#include "messages/Message.h"

namespace zerevuviv {

struct TFontPoint {
  double x = 0, y = 0;  // font units, y upward
};
struct TFontCubic {
  TFontPoint p0, c1, c2, p3;
};

// The cubic whose curve is exactly the quadratic p0, q, p2: its control
// points lie two thirds of the way from the end points to q.
TFontCubic RaiseQuadratic(const TFontPoint& p0, const TFontPoint& q, const TFontPoint& p2);

// Font units to design units: the em square becomes grid x grid units, its
// top edge `top` font units above the baseline at design row 0. Points are
// rounded to the nearest unit and held inside the grid.
struct TDesignMapping {
  int grid = OutlineMaxStepGrid;
  double unitsPerEm = 1000;
  double top = 880;  // font units above the baseline

  OutlineDesignPoint Map(const TFontPoint& p) const;
};

// Collects the contours of one glyph in font units and keeps them on the
// design grid: segments that rounding makes empty are dropped, as are the
// closing line back to the start and contours that shrink to nothing.
class TContourBuilder {
 public:
  explicit TContourBuilder(const TDesignMapping& mapping) : mapping_(mapping) {}
  void MoveTo(const TFontPoint& p);
  void LineTo(const TFontPoint& p);
  void QuadTo(const TFontPoint& q, const TFontPoint& p);
  void CubicTo(const TFontPoint& c1, const TFontPoint& c2, const TFontPoint& p);
  OutlineGlyph Finish();

 private:
  void CloseContour();
  OutlineDesignPoint Last() const;

  const TDesignMapping& mapping_;
  OutlineGlyph glyph_;
  bool open_ = false;
  TFontPoint current_;  // the exact end of the last segment
};

// One face of a font file.
class TFaceOutlines {
 public:
  TFaceOutlines();
  ~TFaceOutlines();
  TFaceOutlines(const TFaceOutlines&) = delete;
  TFaceOutlines& operator=(const TFaceOutlines&) = delete;

  // Opens face `index` of `path`; the message says why it cannot.
  std::optional<TMessage> Open(const std::string& path, int index);

  // The em square on a grid x grid design grid, its top placed as the
  // face's ascender and descender divide the em.
  TDesignMapping Mapping(int grid) const;
  // The outline of `character` on the grid; empty when the face lacks it.
  OutlineGlyph Glyph(char32_t character, const TDesignMapping& mapping) const;

  struct TState;

 private:
  std::unique_ptr<TState> state_;
};

// The outline font file of `range` from `face`: one record per position,
// empty where GB2312 assigns no character or the face has none. Throws
// std::length_error for a glyph too long for a record.
TOutlineFontWriter BuildOutlineFont(const TFaceOutlines& face, const TGb2312Range& range, TOutlineKind kind,
                                    int grid);

}  // namespace zerevuviv
