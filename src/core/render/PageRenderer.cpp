#include "render/PageRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "dvi/DocumentError.h"
#include "options/NumberParsing.h"

namespace zerevuviv {

const TMessage RectangleTooWideMessage("窗口太宽", "Error: drawing rectangle too wide!");

namespace {

using Int64 = std::int64_t;

constexpr Int64 CoordinateLimit = Int64(1) << 30;  // beyond any device; keeps sums far from overflow
constexpr int MaxCachedSide = 32767;               // scaled images are sized in 16 bits
const TRgbColor FramePen{0, 0, 255};

const TMessage ImageTooLargeMessage("页面图像太大", "Error: page image too large!");

Int64 Clamp(Int64 v) { return std::clamp(v, -CoordinateLimit, CoordinateLimit); }

// ceil(v), held inside the coordinate limits; NaN gives 0.
Int64 CeilToInt(double v) {
  if (std::isnan(v)) return 0;
  return Int64(std::ceil(std::clamp(v, -double(CoordinateLimit), double(CoordinateLimit))));
}

Int64 TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  return Int64(std::clamp(v, -double(CoordinateLimit), double(CoordinateLimit)));
}

// A view coordinate in the device's logical units: trunc(v / factor + 0.5).
int ToDevice(int v, double factor) {
  if (!(factor > 0)) factor = 1;
  return int(TruncToInt(v / factor + 0.5));
}

// The part of an item inside the band: the item's first visible pixel
// (sx, sy), the band pixel it goes to (dx, dy) and the visible size.
struct TVisiblePart {
  Int64 sx = 0, sy = 0, dx = 0, dy = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

void ClipToBand(Int64 start, Int64 size, Int64 bandStart, Int64 bandSize, Int64& skipped, Int64& at,
                Int64& visible) {
  at = start - bandStart;
  skipped = 0;
  visible = size;
  if (at < 0) {
    skipped = -at;
    visible += at;
    at = 0;
  }
  if (at + visible > bandSize) visible = bandSize - at;
}

TVisiblePart VisiblePart(const TItemPlacement& place, const TBand& band) {
  TVisiblePart part;
  ClipToBand(place.xs, place.ws, band.left, band.right - band.left, part.sx, part.dx, part.width);
  ClipToBand(place.ys, place.hs, band.top, band.bottom - band.top, part.sy, part.dy, part.height);
  return part;
}

double MarginInFontPixels(const TLength& border, double resolution) {
  if (border.unit == UnitPx || border.unit < 0 || border.unit >= LengthUnitCount) return border.value;
  return border.value * LengthUnits[border.unit].inchesPerUnit * resolution;
}

}  // namespace

int ChooseBandDepth(int numColors, double zoom) {
  const std::uint16_t colors = std::uint16_t(numColors);  // -1 (true colour) reads as 65535
  const int deviceDepth = colors >= 256 ? 8 : colors >= 16 ? 4 : 1;
  const int zoomDepth = zoom < 0.91 ? 4 : 1;
  return std::min(deviceDepth, zoomDepth);
}

TBandGeometry BandGeometry(Int64 width, Int64 height, int depth) {
  TBandGeometry geometry;
  if (width <= 0 || height <= 0) return geometry;
  const Int64 rowBytes = (width * depth + 31) / 32 * 4;
  geometry.rowBytes = std::size_t(rowBytes);
  if (rowBytes > Int64(MaxBandBytes)) return geometry;
  geometry.rowsPerBand = int(std::min<Int64>(Int64(MaxBandBytes) / rowBytes, height));
  return geometry;
}

TItemPlacement PlaceItem(const TDisplayItem& item, double zoom, int originX, int originY) {
  TItemPlacement place;
  const int h = item.height;
  place.ws = std::max<Int64>(1, CeilToInt(item.width * zoom));
  place.hs = std::max<Int64>(1, CeilToInt(h * zoom));
  place.xs = Clamp(CeilToInt(item.x * zoom) + originX);
  const int reference = item.base >= h ? h - 1 : item.base;  // v'
  place.vs = h > 0 ? reference * place.hs / h : 0;
  place.ys = Clamp(CeilToInt((item.y + reference) * zoom) + originY - place.vs);
  return place;
}

TPageRenderer::TPageRenderer() { pictureName_.reserve(256); }

void TPageRenderer::DrawPage(TDviDocument& document, TOutputDevice& dc, const TDrawParameters& parameters) {
  const TViewRect& rect = parameters.rect;
  if (rect.Empty()) return;
  const double zoom = document.options.Zoom;
  const int depth = ChooseBandDepth(dc.NumColors(), zoom);
  const Int64 width = Int64(rect.right) - rect.left;
  const TBandGeometry geometry = BandGeometry(width, Int64(rect.bottom) - rect.top, depth);
  if (geometry.rowsPerBand == 0) {
    document.messenger.ShowError(RectangleTooWideMessage);
    return;
  }
  if (!PrepareBandDib(int(width), geometry.rowsPerBand, depth, document.options.Gamma, dc)) return;

  // Bands follow each other from rect.top down without overlapping.
  for (int top = rect.top; top < rect.bottom;) {
    const int bottom = int(std::min<Int64>(Int64(top) + geometry.rowsPerBand, rect.bottom));
    DrawBand(document, parameters, top, bottom);
    const int x = ToDevice(rect.left, parameters.factor), y = ToDevice(top, parameters.factor);
    dc.SetDIBitsToDevice(x, y, ToDevice(rect.right, parameters.factor) - x,
                         ToDevice(bottom, parameters.factor) - y, 0, 0, 0, bandDib_->height, *bandDib_);
    top = bottom;
  }
  band_ = TBand{};
  if (parameters.printMode == 0) DrawPageFrame(document, parameters, dc);
}

bool TPageRenderer::PrepareBandDib(int width, int rows, int depth, double gamma, TOutputDevice& dc) {
  if (bandDib_ && (bandDib_->width != width || bandDib_->height != rows || bandDib_->depth != depth))
    bandDib_.reset();
  if (bandDib_) return true;
  try {
    auto dib = std::make_unique<TDib>();
    dib->width = width;
    dib->height = rows;
    dib->depth = depth;
    dib->bits.assign(dib->RowBytes() * std::size_t(rows), 0);
    bandDib_ = std::move(dib);
  } catch (const std::bad_alloc&) {
    return false;
  }
  BuildGreyPalette(gamma, dc);
  return true;
}

void TPageRenderer::BuildGreyPalette(double gamma, TOutputDevice& dc) {
  zerevuviv::BuildGreyPalette(palette_, bandDib_.get(), gamma, dc);
}

bool TPageRenderer::RealizeGreyPalette(bool invalidate, TOutputDevice& dc) {
  return zerevuviv::RealizeGreyPalette(palette_, invalidate, dc);
}

void TPageRenderer::DrawBand(TDviDocument& document, const TDrawParameters& parameters, int top, int bottom) {
  TDib& dib = *bandDib_;
  band_ = TBand{dib.bits.data(), dib.width, dib.depth, parameters.rect.left, top, parameters.rect.right, bottom};
  // The band's rows are the lowest memory rows of the bottom-up bitmap.
  std::memset(dib.bits.data(), 0, std::size_t(bottom - top) * dib.RowBytes());
  // The line engine of em: specials is set up here for each band once it
  // exists; until then em: items draw nothing.
  for (const TDisplayItem& item : document.DisplayList) DrawItem(document, item, parameters);
}

void TPageRenderer::DrawItem(TDviDocument& document, const TDisplayItem& item, const TDrawParameters& parameters) {
  switch (item.type) {
    case ItemBitmap:
    case ItemPkChar:
    case ItemHanzi:
    case ItemRule:
      break;
    case ItemEm:
      DrawEmItem(item);
      return;
    default:  // colours are recorded, not drawn; the page end only concerns the line engine
      return;
  }
  // A rule or glyph of no width or height shows nothing.
  if (item.width <= 0 || item.height <= 0) return;
  const TItemPlacement place = PlaceItem(item, document.options.Zoom, parameters.originX, parameters.originY);

  if (item.type == ItemRule) {
    FillBandRect(band_, int(place.ws), int(place.hs), int(place.xs), int(place.ys));
  } else if (item.type == ItemPkChar) {
    if (item.ref >= document.PkGlyphs.glyphs.size()) return;
    TPkGlyph& glyph = document.PkGlyphs.glyphs[item.ref];
    DrawGlyph(item, place, glyph.bitmap, glyph.scaledImage);
  } else if (item.type == ItemHanzi) {
    const std::size_t slot = std::size_t(HanziRefSlot(item.ref)), index = HanziRefIndex(item.ref);
    if (slot >= document.ZitiSlots.size() || index >= document.ZitiSlots[slot].glyphs.size()) return;
    TCjkGlyph& glyph = document.ZitiSlots[slot].glyphs[index];
    DrawGlyph(item, place, glyph.bitmap, glyph.scaledImage);
  } else {
    const std::vector<char>& names = document.PictureNames;
    if (item.ref >= names.size()) return;
    const auto begin = names.begin() + std::ptrdiff_t(item.ref);
    pictureName_.assign(begin, std::find(begin, names.end(), '\0'));
    DrawPicture(pictureName_, place.ws, place.hs, place.xs, place.ys);
  }
}

void TPageRenderer::DrawGlyph(const TDisplayItem& item, const TItemPlacement& place, const TGlyphBitmap& bitmap,
                              std::unique_ptr<TScaledImage>& scaledImage) {
  const int w = item.width, h = item.height;
  // A bitmap smaller than the item says cannot be this item's glyph.
  if (bitmap.empty() || bitmap.size() < GlyphBytes(w, h)) return;
  const TVisiblePart part = VisiblePart(place, band_);
  if (part.Empty()) return;  // outside the band: no scaling
  const int bandWidth = band_.bitmapWidth, bandHeight = band_.bottom - band_.top;
  if (const TScaledImage* image = ScaledImageOf(bitmap, w, h, place, scaledImage)) {
    OrBlit(image->pixels.data(), image->width, image->height, image->depth, int(part.sx), int(part.sy),
           int(part.width), int(part.height), 4, true, band_.bits, int(part.dx), int(part.dy), bandWidth,
           bandHeight, band_.depth, 4, true);
    return;
  }
  // No image to keep: the visible part goes straight into the band.
  ScaleBitmap(bitmap.data(), w, h, 0, h - 1, int(place.ws), int(place.hs), int(part.sx), int(part.sy),
              int(part.width), int(part.height), band_.bits, int(part.dx), int(part.dy), bandWidth, bandHeight,
              band_.depth);
}

const TScaledImage* TPageRenderer::ScaledImageOf(const TGlyphBitmap& bitmap, int w, int h,
                                                 const TItemPlacement& place,
                                                 std::unique_ptr<TScaledImage>& scaledImage) {
  const int depth = band_.depth;
  if (scaledImage && scaledImage->width == place.ws && scaledImage->height == place.hs &&
      scaledImage->depth == depth)
    return scaledImage.get();
  // Made once per glyph and zoom; one made for another size or depth (a
  // zoom change without FreeScaledGlyphs) is made again.
  scaledImage.reset();
  if (place.ws > MaxCachedSide || place.hs > MaxCachedSide) return nullptr;
  const int ws = int(place.ws), hs = int(place.hs);
  try {
    auto image = std::make_unique<TScaledImage>();
    image->width = std::int16_t(ws);
    image->height = std::int16_t(hs);
    image->depth = depth;
    image->rowBytes = int(DibRowBytes(ws, depth));
    image->pixels.assign(std::size_t(image->rowBytes) * std::size_t(hs), 0);
    ScaleBitmap(bitmap.data(), w, h, 0, h - 1, ws, hs, 0, 0, ws, hs, image->pixels.data(), 0, 0, ws, hs, depth);
    scaledImage = std::move(image);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return scaledImage.get();
}

// Pictures are read row by row from their files into the band; until that
// reader exists a picture item draws nothing here.
void TPageRenderer::DrawPicture(const std::string& /*fileName*/, Int64 /*w*/, Int64 /*h*/, Int64 /*x*/,
                                Int64 /*y*/) {}

// em: points, lines and paths go to the line engine by kind; until it
// exists they draw nothing.
void TPageRenderer::DrawEmItem(const TDisplayItem& /*item*/) {}

void TPageRenderer::DrawPageFrame(const TDviDocument& document, const TDrawParameters& parameters,
                                  TOutputDevice& dc) {
  const double zoom = document.options.Zoom;
  const Int64 right = TruncToInt(document.MaxWidth * zoom * document.PixelsPerUnitX) + 2 * Int64(parameters.originX) - 1;
  const Int64 bottom =
      TruncToInt(document.MaxHeight * zoom * document.PixelsPerUnitY) + 2 * Int64(parameters.originY) - 1;
  dc.DrawDottedFrame(int(Clamp(right)), int(Clamp(bottom)), FramePen);
}

void FreeScaledGlyphs(TDviDocument& document) {
  for (TPkGlyph& glyph : document.PkGlyphs.glyphs) glyph.scaledImage.reset();
  for (TZitiSlot& slot : document.ZitiSlots)
    for (TCjkGlyph& glyph : slot.glyphs) glyph.scaledImage.reset();
}

TPictureLayout PictureLayout(const TDviDocument& document) {
  const TViewerOptions& options = document.options;
  TPictureLayout layout;
  layout.originX = RoundShort(MarginInFontPixels(options.BorderX, options.ResX) * options.Zoom);
  layout.originY = RoundShort(MarginInFontPixels(options.BorderY, options.ResY) * options.Zoom);
  layout.width = RoundLong(2.0 * layout.originX + document.MaxWidth * options.Zoom * document.PixelsPerUnitX);
  layout.height = RoundLong(2.0 * layout.originY + document.MaxHeight * options.Zoom * document.PixelsPerUnitY);
  return layout;
}

std::unique_ptr<TMemoryDevice> RenderPageToImage(TDviDocument& document, TPageRenderer& renderer,
                                                 const TImageRequest& request) {
  const TPictureLayout layout = PictureLayout(document);
  const Int64 width = std::max<Int64>(layout.width, 1), height = std::max<Int64>(layout.height, 1);
  if (width > MaxImageSide || height > MaxImageSide) {
    document.messenger.ShowError(ImageTooLargeMessage);
    return nullptr;
  }
  std::unique_ptr<TMemoryDevice> image;
  try {
    image = std::make_unique<TMemoryDevice>(int(width), int(height), request.numColors);
  } catch (const std::bad_alloc&) {
    document.messenger.ShowError(MemoryError);
    return nullptr;
  }
  TDrawParameters parameters;
  parameters.originX = layout.originX;
  parameters.originY = layout.originY;
  parameters.printMode = request.printMode;
  parameters.rect = TViewRect{0, 0, int(width), int(height)};
  renderer.DrawPage(document, *image, parameters);
  return image;
}

}  // namespace zerevuviv
