#include "platform/FreeTypeRasterizer.h"

#include "platform/Gb2312Decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fontconfig/fontconfig.h>
#include <iconv.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace zerevuviv {

struct TFreeTypeRasterizer::TLibrary {
  FT_Library handle = nullptr;
  FcConfig* config = nullptr;
  // A library for fonts whose file is known needs no fontconfig.
  explicit TLibrary(bool withFontconfig = true) : config(withFontconfig ? FcInitLoadConfigAndFonts() : nullptr) {
    if (FT_Init_FreeType(&handle) != 0) handle = nullptr;
  }
  ~TLibrary() {
    if (handle != nullptr) FT_Done_FreeType(handle);
    if (config != nullptr) FcConfigDestroy(config);
  }
};

namespace {

constexpr int DefaultEmPixels = 16;         // a logical font of height 0
constexpr double ObliqueShear = 0.2126;     // tan 12 degrees, FreeType's synthetic slant
constexpr int SyntheticBoldFrom = 600;      // lfWeight asking for bold
constexpr FT_Int32 LoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO;

FT_Fixed ToFixed(double value) { return FT_Fixed(std::lround(value * 65536.0)); }

// A family name as fontconfig compares them: without blanks, ASCII letters
// in lower case.
std::string FamilyKey(const char* name) {
  std::string key;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c == ' ') continue;
    key += (*c >= 'A' && *c <= 'Z') ? char(*c - 'A' + 'a') : *c;
  }
  return key;
}

bool HasFamily(FcPattern* pattern, const std::string& faceName) {
  const std::string wanted = FamilyKey(faceName.c_str());
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    if (FamilyKey(reinterpret_cast<const char*>(family)) == wanted) return true;
  }
  return false;
}

// What makes a face draw as it does: its file, its size and its synthetic styles.
struct TFaceSetting {
  TFaceMatch match;
  int width = 0, height = 0;  // pixels, as FT_Set_Pixel_Sizes takes them
};

class TFreeTypeFont;
std::unique_ptr<TFreeTypeFont> MakeFont(std::shared_ptr<TFreeTypeRasterizer::TLibrary> library,
                                        const TFaceSetting& setting);

class TFreeTypeFont : public TRasterFont {
 public:
  TFreeTypeFont(std::shared_ptr<TFreeTypeRasterizer::TLibrary> library, FT_Face face, TFaceSetting setting)
      : library_(std::move(library)), face_(face), setting_(std::move(setting)), embolden_(setting_.match.embolden) {}
  ~TFreeTypeFont() override { FT_Done_Face(face_); }
  TFreeTypeFont(const TFreeTypeFont&) = delete;
  TFreeTypeFont& operator=(const TFreeTypeFont&) = delete;

  bool Ready() const { return decoder_.Valid(); }

  TTextMetric GetTextMetrics() const override {
    TTextMetric metric;
    const FT_Pos descender = face_->size->metrics.descender;  // 26.6, negative below the baseline
    metric.tmDescent = std::int32_t((-descender + 63) >> 6);
    return metric;
  }

  long GetGlyphOutline(unsigned gbCode, TGlyphMetrics& metrics, std::size_t size, std::uint8_t* buffer) override;

  // A face of its own in a FreeType library of its own: FreeType objects
  // may be used by one thread at a time only.
  std::unique_ptr<TRasterFont> CloneForThread() const override {
    auto library = std::make_shared<TFreeTypeRasterizer::TLibrary>(false);
    if (library->handle == nullptr) return nullptr;
    return MakeFont(std::move(library), setting_);
  }

 private:
  bool RenderGlyph(unsigned gbCode);
  void CopyImage(const FT_Bitmap& bitmap, std::uint8_t* buffer) const;

  std::shared_ptr<TFreeTypeRasterizer::TLibrary> library_;  // outlives the face
  FT_Face face_;
  TFaceSetting setting_;
  bool embolden_;
  TGb2312Decoder decoder_;
  // The code whose image the face's glyph slot holds: callers ask for the
  // size first and then for the image of the same code, which is rendered once.
  unsigned slotCode_ = 0;
  bool slotReady_ = false;
};

// Loads and renders the glyph into the face's glyph slot; false when the
// face has no glyph for the code.
bool TFreeTypeFont::RenderGlyph(unsigned gbCode) {
  const char32_t character = decoder_.Decode(gbCode);
  if (character == 0) return false;
  const FT_UInt index = FT_Get_Char_Index(face_, FT_ULong(character));
  if (index == 0) return false;
  if (FT_Load_Glyph(face_, index, LoadFlags) != 0) return false;
  FT_GlyphSlot slot = face_->glyph;
  if (embolden_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // The strength FreeType's own synthetic bold uses: 1/24 of the em.
    const FT_Pos strength = FT_MulFix(face_->units_per_EM, face_->size->metrics.y_scale) / 24;
    FT_Outline_EmboldenXY(&slot->outline, strength, strength);
  }
  return FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
}

// Rows top first, each padded to 4 bytes with zero bits.
void TFreeTypeFont::CopyImage(const FT_Bitmap& bitmap, std::uint8_t* buffer) const {
  const std::size_t rowBytes = GlyphOutlineRowBytes(bitmap.width);
  const std::size_t used = (std::size_t(bitmap.width) + 7) / 8;
  const std::size_t pitch = std::size_t(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
  std::memset(buffer, 0, rowBytes * bitmap.rows);
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned memoryRow = bitmap.pitch < 0 ? bitmap.rows - 1 - row : row;
    std::memcpy(buffer + row * rowBytes, bitmap.buffer + memoryRow * pitch, used);
    if (bitmap.width % 8 != 0) buffer[row * rowBytes + used - 1] &= std::uint8_t(0xFF00 >> (bitmap.width % 8));
  }
}

long TFreeTypeFont::GetGlyphOutline(unsigned gbCode, TGlyphMetrics& metrics, std::size_t size,
                                    std::uint8_t* buffer) {
  if (!slotReady_ || slotCode_ != gbCode) {
    slotCode_ = gbCode;
    slotReady_ = RenderGlyph(gbCode);
  }
  if (!slotReady_) return GlyphOutlineError;
  const FT_GlyphSlot slot = face_->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  metrics.gmBlackBoxX = bitmap.width;
  metrics.gmBlackBoxY = bitmap.rows;
  metrics.gmptGlyphOrigin.x = slot->bitmap_left;
  metrics.gmptGlyphOrigin.y = slot->bitmap_top;
  metrics.gmCellIncX = std::int16_t((slot->advance.x + 32) >> 6);
  metrics.gmCellIncY = std::int16_t((slot->advance.y + 32) >> 6);
  const std::size_t needed = GlyphOutlineRowBytes(bitmap.width) * bitmap.rows;
  if (buffer == nullptr || size == 0 || needed == 0) return long(needed);
  if (size < needed) return GlyphOutlineError;
  CopyImage(bitmap, buffer);
  return long(needed);
}

// What the match lacks of the weight and slant asked for. fontconfig's own
// rules (90-synthetic.conf) usually say so with FC_EMBOLDEN and FC_MATRIX;
// without them the face's weight and slant decide.
void SyntheticStyles(FcPattern* found, int weight, bool italic, TFaceMatch& match) {
  FcBool embolden = FcFalse;
  int matchWeight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(found, FC_WEIGHT, 0, &matchWeight);
  if (FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden) == FcResultMatch)
    match.embolden = embolden != FcFalse;
  else
    match.embolden = weight >= SyntheticBoldFrom && matchWeight < FC_WEIGHT_DEMIBOLD;
  FcMatrix* matrix = nullptr;
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(found, FC_SLANT, 0, &slant);
  if (FcPatternGetMatrix(found, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix != nullptr) {
    match.transformed = true;
    match.xx = matrix->xx, match.xy = matrix->xy, match.yx = matrix->yx, match.yy = matrix->yy;
  } else if (italic && slant == FC_SLANT_ROMAN) {
    match.transformed = true;
    match.xy = ObliqueShear;
  }
}

}  // namespace

bool TFreeTypeRasterizer::MatchFace(const std::string& faceName, int lfWeight, bool italic,
                                    TFaceMatch& match) const {
  FcConfig* config = library_->config;
  if (faceName.empty() || config == nullptr) return false;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  const int weight = lfWeight <= 0 ? 400 : std::min(std::max(lfWeight, 100), 900);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (found == nullptr) return false;
  // fontconfig always answers with some font; only the face asked for counts.
  FcChar8* file = nullptr;
  FcBool scalable = FcFalse;
  const bool usable = result == FcResultMatch && HasFamily(found, faceName) &&
                      FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch &&
                      FcPatternGetBool(found, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
  if (usable) {
    match.file = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(found, FC_INDEX, 0, &match.index) != FcResultMatch) match.index = 0;
    SyntheticStyles(found, weight, italic, match);
  }
  FcPatternDestroy(found);
  return usable;
}

TFreeTypeRasterizer::TFreeTypeRasterizer() : library_(std::make_shared<TLibrary>()) {}

TFreeTypeRasterizer::~TFreeTypeRasterizer() = default;

std::unique_ptr<TRasterFont> TFreeTypeRasterizer::CreateFontIndirect(const TLogFont& logFont) {
  if (library_->handle == nullptr) return nullptr;
  const bool italic = logFont.lfItalic != 0;
  TFaceMatch match;
  if (!MatchFace(logFont.FaceName(), logFont.lfWeight, italic, match)) return nullptr;
  TFaceSetting setting;
  setting.match = match;
  setting.height = logFont.lfHeight == 0 ? DefaultEmPixels : std::abs(int(logFont.lfHeight));
  setting.width = logFont.lfWidth > 0 ? 2 * int(logFont.lfWidth) : 0;
  return MakeFont(library_, setting);
}

namespace {

std::unique_ptr<TFreeTypeFont> MakeFont(std::shared_ptr<TFreeTypeRasterizer::TLibrary> library,
                                        const TFaceSetting& setting) {
  const TFaceMatch& match = setting.match;
  FT_Face face = nullptr;
  if (FT_New_Face(library->handle, match.file.c_str(), match.index, &face) != 0) return nullptr;
  auto font = std::make_unique<TFreeTypeFont>(std::move(library), face, setting);
  if (!font->Ready() || FT_Set_Pixel_Sizes(face, FT_UInt(setting.width), FT_UInt(setting.height)) != 0) return nullptr;
  if (match.transformed) {
    FT_Matrix transform = {ToFixed(match.xx), ToFixed(match.xy), ToFixed(match.yx), ToFixed(match.yy)};
    FT_Set_Transform(face, &transform, nullptr);
  }
  return font;
}

}  // namespace

}  // namespace zerevuviv
