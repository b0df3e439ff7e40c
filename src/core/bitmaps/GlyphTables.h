// The records that hold every glyph a document uses: per PK font a list of
// TPkGlyph sorted by code, and 54 ziti slots of TCjkGlyph records.
//
// Glyph bitmaps are 1 bit per pixel, rows of (width + 7) / 8 bytes, top row
// first, most significant bit leftmost, 1 = ink, padding bits 0. An empty
// vector means "no bitmap".
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bitmaps/BitmapView.h"

namespace zerevuviv {

using TGlyphBitmap = std::vector<std::uint8_t>;

inline std::size_t GlyphRowBytes(int width) { return PaddedRowBytes(width, 1, 1); }
inline std::size_t GlyphBytes(int width, int height) { return GlyphRowBytes(width) * std::size_t(height); }

// The renderer's copy of a glyph at the current zoom; made and freed by the
// renderer only, never moved between records.
struct TScaledImage {
  std::int16_t width = 0, height = 0;   // view pixels
  int depth = 1;                        // bits per pixel: 1, 4 or 8
  int rowBytes = 0;                     // padded to 4 bytes
  std::vector<std::uint8_t> pixels;     // bottom row first
  // The image this one replaced in its slot, kept for threads still drawing it.
  std::unique_ptr<TScaledImage> replaced;
};

// A glyph's scaled image, shared by every thread that draws the glyph. The
// first thread that needs it at a zoom scales it and publishes it with one
// compare-exchange; the others take it with one load, without a lock. An
// image that is replaced (made for another size or depth) stays alive,
// owned by its successor, until the slot is cleared, which is done only
// while no thread draws (FreeScaledGlyphs, closing the document).
class TScaledImageSlot {
 public:
  TScaledImageSlot() = default;
  ~TScaledImageSlot() { reset(); }
  // Moves happen only while no thread draws.
  TScaledImageSlot(TScaledImageSlot&& other) noexcept : image_(other.image_.exchange(nullptr)) {}
  TScaledImageSlot& operator=(TScaledImageSlot&& other) noexcept {
    if (this != &other) {
      reset();
      image_.store(other.image_.exchange(nullptr));
    }
    return *this;
  }

  const TScaledImage* get() const { return image_.load(std::memory_order_acquire); }
  const TScaledImage* operator->() const { return get(); }
  friend bool operator==(const TScaledImageSlot& slot, std::nullptr_t) { return slot.get() == nullptr; }
  friend bool operator!=(const TScaledImageSlot& slot, std::nullptr_t) { return slot.get() != nullptr; }

  // Puts `image` in the slot when it still holds `expected`; the slot then
  // owns it. Otherwise another thread was first: false, `image` stays the
  // caller's, and get() gives the other thread's image.
  bool Publish(std::unique_ptr<TScaledImage>& image, const TScaledImage* expected) {
    TScaledImage* current = const_cast<TScaledImage*>(expected);
    image->replaced.reset(current);
    if (image_.compare_exchange_strong(current, image.get(), std::memory_order_acq_rel, std::memory_order_acquire)) {
      image.release();
      return true;
    }
    image->replaced.release();  // still the slot's
    return false;
  }

  // Frees the image and those it replaced; only while no thread draws.
  void reset() { delete image_.exchange(nullptr); }

 private:
  std::atomic<TScaledImage*> image_{nullptr};
};

struct TPkGlyph {
  std::uint8_t code = 0;
  TGlyphBitmap bitmap;
  TScaledImageSlot scaledImage;
  std::uint16_t width = 0, height = 0;  // font pixels, each at least 1 once loaded
  std::int16_t hoff = 0, voff = 0;      // reference point: column hoff, row voff
  std::int32_t advance = 0;             // DVI units
};

struct TCjkGlyph {
  std::uint8_t sizeIndex = 0;   // index into CcFonts: the nominal cell
  std::uint16_t code = 0;       // index within the slot's range
  TGlyphBitmap bitmap;
  TScaledImageSlot scaledImage;
};

struct TZitiSlot {
  std::vector<std::uint8_t> usedMap;  // during the prescan only
  std::vector<TCjkGlyph> glyphs;      // ascending by code, then sizeIndex
  std::size_t Count() const { return glyphs.size(); }
};

constexpr int ZitiSlotCount = 54;
constexpr int ZitiCount = 27;  // "@" and "A" to "Z"

// The PK glyph lists of all fonts, one after another; font f's records are
// glyphs[start[f]] .. glyphs[start[f + 1] - 1].
struct TPkGlyphTable {
  std::vector<TPkGlyph> glyphs;
  std::vector<std::uint32_t> start;  // PkFonts.size() + 1 entries once built

  std::size_t FontCount() const { return start.empty() ? 0 : start.size() - 1; }
  std::uint32_t Begin(std::size_t font) const { return start[font]; }
  std::uint32_t End(std::size_t font) const { return start[font + 1]; }
  std::uint32_t CountOf(std::size_t font) const { return End(font) - Begin(font); }
  void Clear() { glyphs.clear(); start.clear(); }
};

// Index into table.glyphs of font `font`'s record for `code`, or -1.
std::int32_t FindPkGlyph(const TPkGlyphTable& table, std::size_t font, std::uint8_t code);
// Index into slot.glyphs of the record (code, sizeIndex), or -1.
std::int32_t FindCjkGlyph(const TZitiSlot& slot, std::uint16_t code, std::uint8_t sizeIndex);

// GB2312 numbers of a Chinese record, for messages and rasterisers.
int GbSequenceNumber(int slot, int code);   // F: 0 = row 1 cell 1
int QuWeiNumber(int sequenceNumber);        // row * 100 + cell
int GbCode(int sequenceNumber);             // two-byte GB2312 code

}  // namespace zerevuviv
