// A document made by hand for the renderer tests: glyph records and a
// display list built directly, and a device that records what it was asked
// to draw.
#pragma once

#include <string>
#include <vector>

#include "core/bitmaps/RasterTestSupport.h"
#include "dvi/DviDocument.h"
#include "platform/MemoryDevice.h"
#include "render/PageRenderer.h"
#include "support/ScriptedPlatform.h"

namespace zerevuviv::test {

// Stands in for a real output device by keeping the arguments of each call in call order, so that
// a test can check what the renderer asked for. The colours of a bitmap are not kept, only its
// size and depth.
class TRecordingDevice : public TOutputDevice {
 public:
  struct TCopy {
    int x, y, width, height, srcX, srcY, firstScan, scanCount;
    // Taken from the bitmap passed in, so they can differ from the width and height of the part
    // copied.
    int dibWidth, dibHeight, depth;
  };
  struct TFrame {
    int right, bottom;
    TRgbColor pen;
  };
  // The colour count is whatever the test states; NumColors hands it to a renderer that asks what
  // the device can show.
  explicit TRecordingDevice(int numColors = 256) : numColors_(numColors) {}

  std::vector<TCopy> copies;
  std::vector<TFrame> frames;

  int NumColors() const override { return numColors_; }
  void SetDIBitsToDevice(int x, int y, int width, int height, int srcX, int srcY, int firstScan, int scanCount,
                         const TDib& dib) override {
    copies.push_back({x, y, width, height, srcX, srcY, firstScan, scanCount, dib.width, dib.height, dib.depth});
  }
  void DrawDottedFrame(int right, int bottom, TRgbColor pen) override { frames.push_back({right, bottom, pen}); }

 private:
  int numColors_;
};

// Members are built in the order declared: the messenger takes the platform and the options, and
// the document takes the options and the messenger, so moving one above what it needs would bind
// it to an unbuilt object.
struct TPageFixture {
  ScriptedPlatform platform;
  TViewerOptions options;
  TMessenger messenger{platform, options};
  TDviDocument document{options, messenger};
  TPageRenderer renderer;

  explicit TPageFixture(std::size_t capacity = 256) {
    options.Chinese = 0;
    document.Page.DisplayList.Allocate(capacity);
    // Two equal offsets form one empty glyph range, which AddPkGlyph extends.
    document.Fonts.PkGlyphs.start = {0, 0};
    // AddCjkGlyph indexes the slots without adding any, so they must all exist beforehand.
    document.Fonts.ZitiSlots.resize(ZitiSlotCount);
  }

  std::uint32_t AddPkGlyph(const TGlyphArt& art) {
    TPkGlyph glyph;
    glyph.code = std::uint8_t(document.Fonts.PkGlyphs.glyphs.size());
    glyph.width = std::uint16_t(art.width);
    glyph.height = std::uint16_t(art.height);
    glyph.bitmap = art.bits;
    document.Fonts.PkGlyphs.glyphs.push_back(std::move(glyph));
    // Moving the end offset keeps each glyph inside the single range: after the third one, start
    // is {0, 3} and the returned index is 2.
    document.Fonts.PkGlyphs.start.back() = std::uint32_t(document.Fonts.PkGlyphs.glyphs.size());
    return std::uint32_t(document.Fonts.PkGlyphs.glyphs.size() - 1);
  }

  // The slot must be below ZitiSlotCount. The record takes only the code and the bits; the size of
  // the art reaches the renderer through the display item.
  std::uint32_t AddCjkGlyph(int slot, const TGlyphArt& art) {
    TCjkGlyph glyph;
    glyph.code = std::uint16_t(document.Fonts.ZitiSlots[std::size_t(slot)].glyphs.size());
    glyph.bitmap = art.bits;
    document.Fonts.ZitiSlots[std::size_t(slot)].glyphs.push_back(std::move(glyph));
    return HanziRef(slot, std::uint32_t(document.Fonts.ZitiSlots[std::size_t(slot)].glyphs.size() - 1));
  }

  // Coordinates and sizes are narrowed to 16 bits, so values must lie within -32768 to 32767.
  void Add(TItemType type, int width, int height, int x, int y, int base, std::uint32_t ref = 0) {
    TDisplayItem item;
    item.type = type;
    item.width = std::int16_t(width);
    item.height = std::int16_t(height);
    item.x = std::int16_t(x);
    item.y = std::int16_t(y);
    item.base = std::int16_t(base);
    item.ref = ref;
    document.Page.DisplayList.Append(item);
  }

  // A glyph item as the interpreter places it: top-left corner (x, y).
  void AddGlyph(std::uint32_t ref, const TGlyphArt& art, int x, int y, int base = 0) {
    Add(TItemType::PkChar, art.width, art.height, x, y, base, ref);
  }

  // The same renderer serves each call, so whatever it keeps carries over from one drawing to the
  // next.
  void Draw(TOutputDevice& device, TViewRect rect, int originX = 0, int originY = 0, TPrintMode printMode = TPrintMode::Print,
            double factor = 1.0) {
    TDrawParameters parameters;
    parameters.originX = originX;
    parameters.originY = originY;
    parameters.printMode = printMode;
    parameters.rect = rect;
    parameters.factor = factor;
    renderer.DrawPage(document, device, parameters);
  }
};

// The grey level of a pixel drawn through the linear 16-level ramp.
inline int LevelOf(TRgbColor color) { return (255 - color.red) / 17; }

}  // namespace zerevuviv::test
