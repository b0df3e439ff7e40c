// An interpreted page: fixed-size items placed in font pixels from the DVI
// origin, x to the right, y downward. The renderer draws from this alone.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/OutputDevice.h"

namespace zerevuviv {

enum class TItemType : std::uint16_t {
  Bitmap,   // ref: offset of the picture's name in the name buffer
  PkChar,   // ref: index into the PK glyph table
  Hanzi,    // ref: slot << 24 | index into the slot's glyphs
  Rule,
  Color,    // ref: a value
  Em,       // ref: kind and value
  PageEnd,
  Ink,      // ref: PackRgb of the colour of the items after it, up to the next Ink
  Paper,    // ref: PackRgb of the page's paper; at most one, first on its page
  Layer,    // ref: the number of an RGBA image its owner draws for the page;
            // x, y, width, height: the area it covers, as for Bitmap
};

struct TDisplayItem {
  std::int16_t width = 0;
  std::int16_t height = 0;
  std::int16_t x = 0;      // left column
  std::int16_t y = 0;      // top row
  std::int16_t base = 0;   // rows from the top row down to the reference row
  std::uint32_t ref = 0;
  TItemType type = TItemType::PageEnd;
};

inline std::uint32_t PackRgb(TRgbColor c) { return std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue; }
inline TRgbColor UnpackRgb(std::uint32_t ref) {
  return TRgbColor{std::uint8_t(ref >> 16), std::uint8_t(ref >> 8), std::uint8_t(ref)};
}

inline std::uint32_t HanziRef(int slot, std::uint32_t index) { return std::uint32_t(slot) << 24 | index; }
inline int HanziRefSlot(std::uint32_t ref) { return int(ref >> 24); }
inline std::uint32_t HanziRefIndex(std::uint32_t ref) { return ref & 0xFFFFFFu; }

// The capacity is set once per document by the prescan and never grows.
class TDisplayList {
 public:
  void Allocate(std::size_t capacity) { items_.assign(capacity, TDisplayItem{}); fill_ = 0; }
  void Release() { items_.clear(); items_.shrink_to_fit(); fill_ = 0; }
  void Clear() { fill_ = 0; }

  // false when the list is full: the page holds more items than the prescan
  // counted, so the file changed underneath.
  bool Append(const TDisplayItem& item) {
    if (fill_ >= items_.size()) return false;
    items_[fill_++] = item;
    return true;
  }

  std::size_t Size() const { return fill_; }
  std::size_t Capacity() const { return items_.size(); }
  const TDisplayItem& operator[](std::size_t i) const { return items_[i]; }
  const TDisplayItem* begin() const { return items_.data(); }
  const TDisplayItem* end() const { return items_.data() + fill_; }

 private:
  std::vector<TDisplayItem> items_;
  std::size_t fill_ = 0;
};

}  // namespace zerevuviv
