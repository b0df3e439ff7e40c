/*
 * Turns the glyphs of a font file into contours on a square design grid and collects a range of
 * them in an outline font. Open must succeed before Mapping is called; the mapping is then passed
 * to Glyph for each character. Glyph lets FreeType walk the outline, and the callbacks feed each
 * step to a TContourBuilder, which rounds points to the grid and drops what rounding has made
 * empty. Characters without a usable outline come back as empty glyphs, which BuildOutlineFont
 * leaves out.
 */
#include "writers/FaceOutlines.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace zerevuviv {

namespace {

// Outlines in font units, as the font stores them.
constexpr FT_Int32 OutlineLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

TFontPoint FromVector(const FT_Vector* v) { return TFontPoint{double(v->x), double(v->y)}; }
TContourBuilder& Builder(void* user) { return *static_cast<TContourBuilder*>(user); }

// The callbacks return 0 to go on; any other value would make FT_Outline_Decompose stop with an
// error.
int MoveToCallback(const FT_Vector* to, void* user) {
  Builder(user).MoveTo(FromVector(to));
  return 0;
}
int LineToCallback(const FT_Vector* to, void* user) {
  Builder(user).LineTo(FromVector(to));
  return 0;
}
int ConicToCallback(const FT_Vector* control, const FT_Vector* to, void* user) {
  Builder(user).QuadTo(FromVector(control), FromVector(to));
  return 0;
}
int CubicToCallback(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  Builder(user).CubicTo(FromVector(c1), FromVector(c2), FromVector(to));
  return 0;
}

}  // namespace

// Each cubic control point lies two thirds of the way from its end point to the quadratic's
// control point, which gives the same curve. With x values 0, 30 and 60 the controls fall at 20
// and 40.
TFontCubic RaiseQuadratic(const TFontPoint& p0, const TFontPoint& q, const TFontPoint& p2) {
  const auto twoThirds = [](const TFontPoint& end, const TFontPoint& control) {
    return TFontPoint{end.x + 2.0 * (control.x - end.x) / 3.0, end.y + 2.0 * (control.y - end.y) / 3.0};
  };
  return TFontCubic{p0, twoThirds(p0, q), twoThirds(p2, q), p2};
}

// Font y grows upwards and grid y downwards, so y is measured from top. With perUnit 0.1, top 880
// and a grid of 100, y = 880 lands on 0, while y = -120 gives 100 and is clamped to 99.
OutlineDesignPoint TDesignMapping::Map(const TFontPoint& p) const {
  const double perUnit = grid / unitsPerEm;
  const auto inside = [this](double v) { return std::clamp(int(std::lround(v)), 0, grid - 1); };
  return OutlineDesignPoint{inside(p.x * perUnit), inside((top - p.y) * perUnit)};
}

void TContourBuilder::MoveTo(const TFontPoint& p) {
  // FreeType reports no end of a contour, so the next move closes the one before. This must
  // precede the push, because CloseContour works on the last contour.
  CloseContour();
  glyph_.push_back(OutlineContour{mapping_.Map(p), {}});
  open_ = true;
  current_ = p;
}

// The pen position on the grid, where current_ holds it unrounded in font units. It needs a
// contour in glyph_, so callers test open_ first.
OutlineDesignPoint TContourBuilder::Last() const {
  const OutlineContour& contour = glyph_.back();
  return contour.segments.empty() ? contour.start : contour.segments.back().to;
}

void TContourBuilder::LineTo(const TFontPoint& p) {
  current_ = p;
  if (!open_) return;
  const OutlineDesignPoint to = mapping_.Map(p);
  // Points that differ in the font can round to the same grid point; such a line has no length and
  // is skipped.
  if (to != Last()) glyph_.back().segments.push_back(zerevuviv::LineTo(to.x, to.y));
}

void TContourBuilder::QuadTo(const TFontPoint& q, const TFontPoint& p) {
  // The start is the unrounded current_, so rounding errors do not build up. It must be read
  // before CubicTo replaces it with the end point.
  const TFontCubic cubic = RaiseQuadratic(current_, q, p);
  CubicTo(cubic.c1, cubic.c2, cubic.p3);
}

void TContourBuilder::CubicTo(const TFontPoint& c1, const TFontPoint& c2, const TFontPoint& p) {
  current_ = p;
  if (!open_) return;
  const OutlineDesignPoint d1 = mapping_.Map(c1), d2 = mapping_.Map(c2), to = mapping_.Map(p);
  const OutlineDesignPoint from = Last();
  if (d1 == from && d2 == from && to == from) return;  // rounded away
  if (d1 == from && d2 == to) {
    glyph_.back().segments.push_back(zerevuviv::LineTo(to.x, to.y));  // straight on the grid
    return;
  }
  glyph_.back().segments.push_back(zerevuviv::CurveTo(d1, d2, to));
}

// The contour closes by itself, so a last line back to the start is
// redundant; a contour without any segment left draws nothing real.
void TContourBuilder::CloseContour() {
  // Makes a second call harmless, as when Finish follows a contour that is already closed or no
  // contour was begun.
  if (!open_) return;
  open_ = false;
  OutlineContour& contour = glyph_.back();
  if (!contour.segments.empty() && !contour.segments.back().curve && contour.segments.back().to == contour.start)
    contour.segments.pop_back();
  if (contour.segments.empty()) glyph_.pop_back();
}

OutlineGlyph TContourBuilder::Finish() {
  CloseContour();
  return std::move(glyph_);
}

struct TFaceOutlines::TState {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~TState() {
    // The face belongs to the library and must be released before it.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

TFaceOutlines::TFaceOutlines() : state_(std::make_unique<TState>()) {}
// Defined here, where TState is complete, as the unique_ptr needs for deleting it.
TFaceOutlines::~TFaceOutlines() = default;

std::optional<TMessage> TFaceOutlines::Open(const std::string& path, int index) {
  // The library is started once and kept for later calls, while the face is replaced each time.
  // After any failure below, the face is null and Glyph returns empty glyphs.
  if (!state_->library && FT_Init_FreeType(&state_->library) != 0)
    return TMessage("FreeType 无法启动.", "FreeType cannot start.");
  if (state_->face) {
    FT_Done_Face(state_->face);
    state_->face = nullptr;
  }
  if (FT_New_Face(state_->library, path.c_str(), index, &state_->face) != 0) {
    state_->face = nullptr;
    return FormatPair("无法读字体文件\"%s\" (字面 %d).", "Cannot read font file \"%s\" (face %d).", path.c_str(),
                      index);
  }
  if (!FT_IS_SCALABLE(state_->face) || state_->face->units_per_EM == 0 ||
      FT_Select_Charmap(state_->face, FT_ENCODING_UNICODE) != 0) {
    FT_Done_Face(state_->face);
    state_->face = nullptr;
    return FormatPair("字体文件\"%s\"没有 Unicode 轮廓字形.", "Font file \"%s\" has no Unicode outline glyphs.",
                      path.c_str());
  }
  return std::nullopt;
}

TDesignMapping TFaceOutlines::Mapping(int grid) const {
  const FT_Face face = state_->face;
  TDesignMapping mapping;
  mapping.grid = grid;
  mapping.unitsPerEm = face->units_per_EM;
  const double span = double(face->ascender) - double(face->descender);
  // The height from descender to ascender is treated as one em to place the baseline: ascender
  // 1100, descender -300 and 1000 units per em put top at about 786. Without a positive height,
  // 0.88 em is used.
  mapping.top = span > 0 ? face->units_per_EM * double(face->ascender) / span : 0.88 * face->units_per_EM;
  return mapping;
}

OutlineGlyph TFaceOutlines::Glyph(char32_t character, const TDesignMapping& mapping) const {
  const FT_Face face = state_->face;
  if (character == 0 || !face) return {};
  const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(character));
  // Index 0 is the font's missing-glyph shape, which must not pass for the character. Loading
  // overwrites the face's glyph slot, so the outline is decomposed before another load.
  if (index == 0 || FT_Load_Glyph(face, index, OutlineLoadFlags) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return {};
  static const FT_Outline_Funcs funcs = {MoveToCallback, LineToCallback, ConicToCallback, CubicToCallback, 0, 0};
  TContourBuilder builder(mapping);
  if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &builder) != 0) return {};
  return builder.Finish();
}

TOutlineFontWriter BuildOutlineFont(const TFaceOutlines& face, const TGb2312Range& range, TOutlineKind kind,
                                    int grid) {
  TOutlineFontWriter writer(kind, grid, grid, range.FirstSequence());
  writer.SetCount(range.Count());
  const TDesignMapping mapping = face.Mapping(grid);
  const std::vector<char32_t> characters = Gb2312RangeToUnicode(range);
  for (std::size_t code = 0; code < characters.size(); ++code) {
    const OutlineGlyph glyph = face.Glyph(characters[code], mapping);
    // The code is the position within the range, so a skipped character leaves its code empty and
    // does not shift the later ones.
    if (!glyph.empty()) writer.AddGlyph(int(code), glyph);
  }
  return writer;
}

}  // namespace zerevuviv
