#include "platform/TypeOneFace.h"

#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace zerevuviv {

namespace {

// Hinted for a 1-bit target, as the glyphs of a PK file are.
constexpr FT_Int32 LoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING;
constexpr FT_UShort AdobePlatform = 7;  // FreeType's platform id of a Type 1 font's own encodings
constexpr FT_UShort AdobeLatin1 = 3;    // the encoding it makes up for Latin-1 names, not the font's

FT_Fixed ToFixed(double value) { return FT_Fixed(std::lround(value * 65536.0)); }

// The charmap of the font's own encoding vector (standard, expert or the
// font's custom one).
bool SelectBuiltinEncoding(FT_Face face) {
  for (int k = 0; k < face->num_charmaps; ++k) {
    FT_CharMap map = face->charmaps[k];
    if (map->platform_id == AdobePlatform && map->encoding_id != AdobeLatin1) return FT_Set_Charmap(face, map) == 0;
  }
  return false;
}

}  // namespace

struct TTypeOneFace::TState {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::array<FT_UInt, 256> glyphOf{};  // the glyph index of each code; 0: none
  ~TState() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

TTypeOneFace::TTypeOneFace(std::unique_ptr<TState> state) : state_(std::move(state)) {}
TTypeOneFace::~TTypeOneFace() = default;

std::unique_ptr<TTypeOneFace> TTypeOneFace::Open(const std::string& path, const TTypeOneStyle& style,
                                                 const TGlyphNames* names) {
  auto state = std::make_unique<TState>();
  // A library of its own: faces are drawn on several threads at once.
  if (FT_Init_FreeType(&state->library) != 0) {
    state->library = nullptr;
    return nullptr;
  }
  if (FT_New_Face(state->library, path.c_str(), 0, &state->face) != 0) {
    state->face = nullptr;
    return nullptr;
  }
  FT_Face face = state->face;
  if (!FT_IS_SCALABLE(face) || !(style.pixelsPerEm > 0) || style.pixelsPerEm > 10000) return nullptr;
  if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(style.pixelsPerEm * 64)), 72, 72) != 0) return nullptr;
  FT_Matrix matrix{ToFixed(style.extend), ToFixed(style.slant), 0, 0x10000};
  FT_Set_Transform(face, &matrix, nullptr);
  if (names) {
    for (int code = 0; code < 256; ++code)
      if ((*names)[code] != ".notdef")
        state->glyphOf[code] = FT_Get_Name_Index(face, const_cast<char*>((*names)[code].c_str()));
  } else if (SelectBuiltinEncoding(face)) {
    for (int code = 0; code < 256; ++code) state->glyphOf[code] = FT_Get_Char_Index(face, FT_ULong(code));
  }
  return std::unique_ptr<TTypeOneFace>(new TTypeOneFace(std::move(state)));
}

bool TTypeOneFace::Draw(int code, TTypeOneGlyph& glyph) {
  if (code < 0 || code > 255 || state_->glyphOf[code] == 0) return false;
  FT_Face face = state_->face;
  if (FT_Load_Glyph(face, state_->glyphOf[code], LoadFlags) != 0) return false;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) return false;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  const bool blank = bitmap.width == 0 || bitmap.rows == 0;
  glyph.width = blank ? 1 : int(bitmap.width);
  glyph.height = blank ? 1 : int(bitmap.rows);
  glyph.hoff = blank ? 0 : -face->glyph->bitmap_left;
  glyph.voff = blank ? 0 : face->glyph->bitmap_top;
  const std::size_t rowBytes = (std::size_t(glyph.width) + 7) / 8;
  glyph.bits.assign(rowBytes * std::size_t(glyph.height), 0);
  // FreeType's rows are padded to its pitch; a PK glyph's to the byte.
  for (int row = 0; !blank && row < glyph.height; ++row) {
    const int source = bitmap.pitch >= 0 ? row : glyph.height - 1 - row;
    std::memcpy(glyph.bits.data() + std::size_t(row) * rowBytes,
                bitmap.buffer + std::ptrdiff_t(source) * std::abs(bitmap.pitch), rowBytes);
  }
  return true;
}

}  // namespace zerevuviv
