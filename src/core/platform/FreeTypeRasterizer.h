// The glyph rasteriser of our platform: the face is found by fontconfig from
// the logical font's face name, weight and italic flag and drawn by
// FreeType's monochrome renderer; GB2312 codes become Unicode through iconv.
#pragma once

#include <memory>
#include <string>

#include "platform/GlyphRasterizer.h"

namespace zerevuviv {

// The file and face index that fontconfig gives for a face name with the
// weight and slant asked for, when the family it matches is that name
// (compared as fontconfig compares family names: without regard to case and
// blanks), with the synthetic styles the match needs: emboldening and a
// transformation (a slant) when the face lacks the weight or the italic.
struct TFaceMatch {
  std::string file;
  int index = 0;
  bool embolden = false;
  bool transformed = false;
  double xx = 1, xy = 0, yx = 0, yy = 1;  // the transformation, y upward
};

class TFreeTypeRasterizer : public TGlyphRasterizer {
 public:
  TFreeTypeRasterizer();
  ~TFreeTypeRasterizer() override;
  TFreeTypeRasterizer(const TFreeTypeRasterizer&) = delete;
  TFreeTypeRasterizer& operator=(const TFreeTypeRasterizer&) = delete;

  // The em square is lfHeight pixels high and 2 * lfWidth pixels wide (as
  // high as it is wide when lfWidth is 0). A bold or italic request that the
  // matched face lacks is synthesised, as GDI does.
  std::unique_ptr<TRasterFont> CreateFontIndirect(const TLogFont& logFont) override;

  // fontconfig's match for a face name with a weight (as lfWeight) and slant.
  bool MatchFace(const std::string& faceName, int lfWeight, bool italic, TFaceMatch& match) const;

  // FreeType's library (shared by the fonts created here) and a fontconfig
  // configuration of our own, so that nothing global is left behind.
  struct TLibrary;

 private:
  std::shared_ptr<TLibrary> library_;
};

}  // namespace zerevuviv
