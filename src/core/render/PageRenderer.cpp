#include "render/PageRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/DocumentError.h"
#include "dvi/EmSpecial.h"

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

// The part of an item inside the band: the rectangle of the item's scaled
// image that shows and the band pixel its top-left corner goes to.
struct TVisiblePart {
  TRasterRect from;
  TRasterPoint to;
  bool Empty() const { return from.Empty(); }
};

TVisiblePart VisiblePart(const TItemPlacement& place, const TBand& band) {
  TVisiblePart part{{0, 0, place.ws, place.hs}, {place.xs - band.left, place.ys - band.top}};
  ClipCopy(part.from, part.to, place.ws, place.hs, band.right - band.left, band.bottom - band.top);
  return part;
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
  const Int64 rowBytes = Int64(DibRowBytes(width, depth));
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
  const TPageSource& page = parameters.page;
  items_ = page.items ? page.items : &document.Page.DisplayList;
  pictureNames_ = page.pictureNames ? page.pictureNames : &document.Page.PictureNames;
  messenger_ = page.messenger ? page.messenger : &document.messenger;
  layers_ = page.layers;
  const double zoom = document.options.Zoom;
  const int depth = ChooseBandDepth(dc.NumColors(), zoom);
  const Int64 width = Int64(rect.right) - rect.left;
  const TBandGeometry geometry = BandGeometry(width, Int64(rect.bottom) - rect.top, depth);
  if (geometry.rowsPerBand == 0) {
    messenger_->ShowError(RectangleTooWideMessage);
    return;
  }
  if (!PrepareBandDib(int(width), geometry.rowsPerBand, depth, document.options.Gamma, dc)) return;
  if (!PlaceItems(document, parameters)) return;
  const bool deviceColour = TakesColour(dc.NumColors());
  if (colourPage_ && !colourBand_.Prepare(int(width), geometry.rowsPerBand, 1 << depth, document.options.Gamma,
                                          deviceColour))
    return;
  // em: lines default to 0.4 pt at the magnification in force.
  defaultLineWidth_ = 0.4 * document.options.ResX * document.File.Mag / 72270.0;
  aspect_ = document.options.ResY / document.options.ResX;

  // Bands follow each other from rect.top down without overlapping.
  for (int top = rect.top; top < rect.bottom;) {
    const int bottom = int(std::min<Int64>(Int64(top) + geometry.rowsPerBand, rect.bottom));
    if (colourPage_)
      DrawColourBand(document, parameters, top, bottom);
    else
      DrawBand(document, parameters, top, bottom);
    const TDib& out = colourPage_ ? colourBand_.Output(deviceColour) : *bandDib_;
    const int x = ToDevice(rect.left, parameters.factor), y = ToDevice(top, parameters.factor);
    dc.SetDIBitsToDevice(x, y, ToDevice(rect.right, parameters.factor) - x,
                         ToDevice(bottom, parameters.factor) - y, 0, 0, 0, out.height, out);
    top = bottom;
  }
  band_ = TBand{};
  if (parameters.printMode == TPrintMode::Screen) DrawPageFrame(document, parameters, dc);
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

// Where each shown item lands and where the em:points are, once for all
// bands of the page; false without memory for them (nothing is drawn, the
// next paint tries again).
bool TPageRenderer::PlaceItems(const TDviDocument& document, const TDrawParameters& parameters) {
  const TDisplayList& items = *items_;
  try {
    placements_.resize(items.Size());
    emPoints_.Build(items);
  } catch (const std::bad_alloc&) {
    return false;
  }
  colourPage_ = false;
  paper_ = WhitePaper;
  for (std::size_t i = 0; i < items.Size(); ++i) {
    const TDisplayItem& item = items[i];
    const bool shown = item.type == TItemType::Bitmap || item.type == TItemType::PkChar ||
                       item.type == TItemType::Hanzi || item.type == TItemType::Rule ||
                       item.type == TItemType::Layer;
    if (shown && item.width > 0 && item.height > 0)
      placements_[i] = PlaceItem(item, document.options.Zoom, parameters.originX, parameters.originY);
    if (item.type == TItemType::Paper) paper_ = UnpackRgb(item.ref);
    colourPage_ = colourPage_ || (item.type == TItemType::Ink && UnpackRgb(item.ref) != BlackInk) ||
                  item.type == TItemType::Layer;
  }
  colourPage_ = colourPage_ || paper_ != WhitePaper;
  return true;
}

void TPageRenderer::StartBand(const TDviDocument& document, const TDrawParameters& parameters, int top,
                              int bottom) {
  TDib& dib = *bandDib_;
  band_ = TBand{dib.bits.data(), dib.width, dib.depth, parameters.rect.left, top, parameters.rect.right, bottom};
  // The band's rows are the lowest memory rows of the bottom-up bitmap.
  std::memset(dib.bits.data(), 0, std::size_t(bottom - top) * dib.RowBytes());
  lineEngine_.SetTarget(&band_);
  ResetLineEngine(document);
}

void TPageRenderer::DrawBand(TDviDocument& document, const TDrawParameters& parameters, int top, int bottom) {
  StartBand(document, parameters, top, bottom);
  const TDisplayList& items = *items_;
  for (std::size_t i = 0; i < items.Size(); ++i) DrawItem(document, items[i], placements_[i], parameters);
  lineEngine_.PathFlush();
}

// Runs of items of one colour: each is drawn into the ink band as on the
// grey path, then blended into the colour band before the next colour or a
// layer comes.
void TPageRenderer::DrawColourBand(TDviDocument& document, const TDrawParameters& parameters, int top,
                                   int bottom) {
  StartBand(document, parameters, top, bottom);
  colourBand_.Start(bottom - top, paper_);
  ink_ = BlackInk;
  runArea_ = TRasterRect{};
  const TDisplayList& items = *items_;
  for (std::size_t i = 0; i < items.Size(); ++i) {
    const TDisplayItem& item = items[i];
    if (item.type == TItemType::Ink) {
      const TRgbColor ink = UnpackRgb(item.ref);
      if (ink != ink_) FlushRun();
      ink_ = ink;
    } else if (item.type == TItemType::Layer) {
      FlushRun();
      DrawLayer(item, placements_[i]);
    } else {
      DrawItem(document, item, placements_[i], parameters);
      AddToRun(item, placements_[i]);
    }
  }
  FlushRun();
}

// Widens the run's area by what the item may have inked: its placement, or
// the whole band for em: items, whose lines go anywhere.
void TPageRenderer::AddToRun(const TDisplayItem& item, const TItemPlacement& place) {
  TRasterRect area;
  if (item.type == TItemType::Em) {
    area = band_.Rect();
  } else if (item.type == TItemType::Bitmap || item.type == TItemType::PkChar || item.type == TItemType::Hanzi ||
             item.type == TItemType::Rule) {
    if (item.width <= 0 || item.height <= 0) return;
    area = TRasterRect{place.xs, place.ys, place.ws, place.hs}.Intersection(band_.Rect());
  }
  if (area.Empty()) return;
  if (runArea_.Empty()) {
    runArea_ = area;
    return;
  }
  const Int64 left = std::min(runArea_.x, area.x), top = std::min(runArea_.y, area.y);
  runArea_ = TRasterRect{left, top, std::max(runArea_.Right(), area.Right()) - left,
                         std::max(runArea_.Bottom(), area.Bottom()) - top};
}

void TPageRenderer::FlushRun() {
  lineEngine_.PathFlush();
  if (runArea_.Empty()) return;
  colourBand_.ComposeInk(band_.Bitmap(), TRasterRect{runArea_.x - band_.left, runArea_.y - band_.top, runArea_.w, runArea_.h},
                         ink_);
  runArea_ = TRasterRect{};
}

void TPageRenderer::DrawLayer(const TDisplayItem& item, const TItemPlacement& place) {
  if (layers_ == nullptr || item.width <= 0 || item.height <= 0) return;
  if (place.ws > MaxImageSide || place.hs > MaxImageSide) return;
  const TRasterRect visible = TRasterRect{place.xs, place.ys, place.ws, place.hs}.Intersection(band_.Rect());
  if (visible.Empty()) return;
  if (const TRgbaImage* image = layers_->Find(item.ref, int(place.ws), int(place.hs)))
    colourBand_.ComposeImage(*image, place.xs - band_.left, place.ys - band_.top, place.ws, place.hs);
}

// Each band and each page replays its lines from the default width.
void TPageRenderer::ResetLineEngine(const TDviDocument& document) {
  auto clip = [](int v) { return std::int16_t(std::clamp(v, -32768, 32767)); };
  lineEngine_.SetLineClip(clip(band_.left), clip(band_.top), clip(band_.right - 1), clip(band_.bottom - 1));
  lineWidth_ = defaultLineWidth_ * document.options.Zoom;
  lineEngine_.SetLineWidth(lineWidth_, lineWidth_ * aspect_);
}

void TPageRenderer::DrawItem(TDviDocument& document, const TDisplayItem& item, const TItemPlacement& place,
                             const TDrawParameters& parameters) {
  switch (item.type) {
    case TItemType::Bitmap:
    case TItemType::PkChar:
    case TItemType::Hanzi:
    case TItemType::Rule:
      break;
    case TItemType::Em:
      DrawEmItem(document, item, parameters);
      return;
    case TItemType::PageEnd:
      ResetLineEngine(document);  // flushes the page's last polyline
      return;
    default:  // colours are recorded, not drawn
      return;
  }
  // A rule or glyph of no width or height shows nothing.
  if (item.width <= 0 || item.height <= 0) return;

  if (item.type == TItemType::Rule) {
    FillBandRect(band_, int(place.ws), int(place.hs), int(place.xs), int(place.ys));
  } else if (item.type == TItemType::PkChar) {
    if (item.ref >= document.Fonts.PkGlyphs.glyphs.size()) return;
    TPkGlyph& glyph = document.Fonts.PkGlyphs.glyphs[item.ref];
    DrawGlyph(item, place, glyph.bitmap, glyph.scaledImage);
  } else if (item.type == TItemType::Hanzi) {
    const std::size_t slot = std::size_t(HanziRefSlot(item.ref)), index = HanziRefIndex(item.ref);
    if (slot >= document.Fonts.ZitiSlots.size() || index >= document.Fonts.ZitiSlots[slot].glyphs.size()) return;
    TCjkGlyph& glyph = document.Fonts.ZitiSlots[slot].glyphs[index];
    DrawGlyph(item, place, glyph.bitmap, glyph.scaledImage);
  } else {
    const std::vector<char>& names = *pictureNames_;
    if (item.ref >= names.size()) return;
    const auto begin = names.begin() + std::ptrdiff_t(item.ref);
    pictureName_.assign(begin, std::find(begin, names.end(), '\0'));
    DrawPicture(document, pictureName_, place.ws, place.hs, place.xs, place.ys);
  }
}

void TPageRenderer::DrawGlyph(const TDisplayItem& item, const TItemPlacement& place, const TGlyphBitmap& bitmap,
                              TScaledImageSlot& scaledImage) {
  const int w = item.width, h = item.height;
  // A bitmap smaller than the item says cannot be this item's glyph.
  if (bitmap.empty() || bitmap.size() < GlyphBytes(w, h)) return;
  const TVisiblePart part = VisiblePart(place, band_);
  if (part.Empty()) return;  // outside the band: no scaling
  if (const TScaledImage* image = ScaledImageOf(bitmap, w, h, place, scaledImage)) {
    const TConstBitmapView cached{image->pixels.data(), image->width, image->height, image->depth,
                                  std::size_t(image->rowBytes), true};
    OrBlit(cached, part.from, band_.Bitmap(), part.to);
    return;
  }
  // No image to keep: the visible part goes straight into the band.
  ScaleBitmap(TRowWindow::Whole(TConstBitmapView::Glyph(bitmap.data(), w, h)), int(place.ws), int(place.hs),
              part.from, band_.Bitmap(), part.to);
}

const TScaledImage* TPageRenderer::ScaledImageOf(const TGlyphBitmap& bitmap, int w, int h,
                                                 const TItemPlacement& place,
                                                 TScaledImageSlot& scaledImage) {
  const int depth = band_.depth;
  auto fits = [&](const TScaledImage* image) {
    return image != nullptr && image->width == place.ws && image->height == place.hs && image->depth == depth;
  };
  const TScaledImage* current = scaledImage.get();
  if (fits(current)) return current;
  // Made once per glyph and zoom; one made for another size or depth (a
  // zoom change without FreeScaledGlyphs) is made again.
  if (place.ws > MaxCachedSide || place.hs > MaxCachedSide) return nullptr;
  const int ws = int(place.ws), hs = int(place.hs);
  try {
    auto image = std::make_unique<TScaledImage>();
    image->width = std::int16_t(ws);
    image->height = std::int16_t(hs);
    image->depth = depth;
    image->rowBytes = int(DibRowBytes(ws, depth));
    image->pixels.assign(std::size_t(image->rowBytes) * std::size_t(hs), 0);
    ScaleBitmap(TRowWindow::Whole(TConstBitmapView::Glyph(bitmap.data(), w, h)), ws, hs, {0, 0, ws, hs},
                TBitmapView::Dib(image->pixels.data(), ws, hs, depth), {0, 0});
    const TScaledImage* made = image.get();
    if (scaledImage.Publish(image, current)) return made;
    // Another thread published its image meanwhile: the same pixels when it
    // fits, otherwise this one serves this draw only.
    if (fits(scaledImage.get())) return scaledImage.get();
    unkeptImage_ = std::move(image);
    return unkeptImage_.get();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// A picture is read from its file for every band it crosses: only the rows
// the band needs, through a window of K rows that slides down as the view
// rows advance. A row that cannot be read ends the picture there; the rows
// before stay drawn.
void TPageRenderer::DrawPicture(TDviDocument& document, const std::string& fileName, Int64 w, Int64 h, Int64 x,
                                Int64 y) {
  if (!band_.Active()) return;
  const TRasterRect visible = TRasterRect{x, y, w, h}.Intersection(band_.Rect());
  if (visible.Empty()) return;
  const Int64 x0 = visible.x, y0 = visible.y, x1 = visible.Right() - 1, y1 = visible.Bottom() - 1;
  if (picture_.OpenPicture(document, fileName) == TPictureOpening::Failed) return;
  const Int64 width = picture_.Header().width, height = picture_.Header().height;
  const std::size_t rowBytes = picture_.RowBytes();
  const Int64 window = (height + h - 1) / h + 2;  // K rows
  try {
    pictureRows_.assign(std::size_t(window) * rowBytes, 0);
  } catch (const std::bad_alloc&) {
    picture_.ClosePicture();
    return;
  }
  // The first row that could not be read; it and all after it are blank.
  Int64 endRow = height;
  // Rows from .. to fill the window, whose first row is `first`.
  auto readRows = [&](Int64 from, Int64 to, Int64 first) {
    for (Int64 r = from; r <= to; ++r) {
      std::uint8_t* row = pictureRows_.data() + std::size_t(r - first) * rowBytes;
      std::fill(row, row + rowBytes, std::uint8_t(0));
      if (r < endRow && picture_.ReadPictureRow(int(r), row) != TRowReading::Read) endRow = r;
    }
  };
  Int64 first = std::max<Int64>((y0 - y) * height / h - 1, 0);
  Int64 last = std::min(first + window - 1, height - 1);
  readRows(first, last, first);
  for (Int64 k = y0; k <= y1; ++k) {
    // A picture may declare far more rows than its file holds: the view
    // rows whose cells start below the last row read would only be blank.
    if ((k - y) * height / h >= endRow) break;
    const Int64 need = std::min(height - 1, ((k - y + 1) * height + h - 1) / h);
    if (need > last) {
      const Int64 newFirst = first + (need - last);
      const Int64 kept = std::max<Int64>(last - newFirst + 1, 0);
      if (kept > 0)
        std::memmove(pictureRows_.data(), pictureRows_.data() + std::size_t(newFirst - first) * rowBytes,
                     std::size_t(kept) * rowBytes);
      readRows(std::max(last + 1, newFirst), need, newFirst);
      first = newFirst;
      last = need;
    }
    const TRowWindow window{TConstBitmapView::Glyph(pictureRows_.data(), int(width), int(last - first + 1)),
                            int(first), int(height)};
    if (ScaleBitmap(window, int(w), int(h), {x0 - x, k - y, x1 - x0 + 1, 1}, band_.Bitmap(),
                    {x0 - band_.left, k - band_.top}) != 0) {
      messenger_->Platform().MessageBox("Internal bug: incorrect bitmap range", "System message",
                                               TBoxIcon::Information, TBoxButtons::Ok);
      break;
    }
  }
  picture_.ClosePicture();
}

// em: items by kind: points are only looked up; lines, widths and paths go
// to the line engine.
void TPageRenderer::DrawEmItem(TDviDocument& document, const TDisplayItem& item,
                               const TDrawParameters& parameters) {
  const double zoom = document.options.Zoom;
  const double argument = EmRefValue(item.ref) * zoom / 256.0;  // the value counts 1/256 font pixel
  double x = 0, y = 0;
  switch (EmRefKind(item.ref)) {
    case TEmKind::Line: {
      const double width = EmRefValue(item.ref) == 0 ? lineWidth_ : argument;
      const std::size_t asking = std::size_t(&item - items_->begin());
      double x2 = 0, y2 = 0;
      const int undefined1 = FindEmPoint(*items_, *messenger_, std::uint16_t(item.width), asking, zoom,
                                         parameters.originX, parameters.originY, x, y, &emPoints_);
      const int undefined2 = FindEmPoint(*items_, *messenger_, std::uint16_t(item.height), asking, zoom,
                                         parameters.originX, parameters.originY, x2, y2, &emPoints_);
      if (undefined1 == 0 && undefined2 == 0)
        lineEngine_.DrawCutLine(x, y, TEmCut(item.x), x2, y2, TEmCut(item.y), width, width * aspect_);
      return;
    }
    case TEmKind::LineWidth:
      lineWidth_ = argument;
      lineEngine_.SetLineWidth(lineWidth_, lineWidth_ * aspect_);
      return;
    case TEmKind::MoveTo:
      EmViewPosition(item, zoom, parameters.originX, parameters.originY, x, y);
      lineEngine_.PathMoveTo(x, y);
      return;
    case TEmKind::LineTo:
      EmViewPosition(item, zoom, parameters.originX, parameters.originY, x, y);
      lineEngine_.PathLineTo(x, y);
      return;
    default:  // points, and kinds this program does not know
      return;
  }
}

void TPageRenderer::DrawPageFrame(const TDviDocument& document, const TDrawParameters& parameters,
                                  TOutputDevice& dc) {
  const double zoom = document.options.Zoom;
  const Int64 right = TruncToInt(document.File.MaxWidth * zoom * document.File.PixelsPerUnitX) + 2 * Int64(parameters.originX) - 1;
  const Int64 bottom =
      TruncToInt(document.File.MaxHeight * zoom * document.File.PixelsPerUnitY) + 2 * Int64(parameters.originY) - 1;
  dc.DrawDottedFrame(int(Clamp(right)), int(Clamp(bottom)), FramePen);
}

void FreeScaledGlyphs(TDviDocument& document) {
  for (TPkGlyph& glyph : document.Fonts.PkGlyphs.glyphs) glyph.scaledImage.reset();
  for (TZitiSlot& slot : document.Fonts.ZitiSlots)
    for (TCjkGlyph& glyph : slot.glyphs) glyph.scaledImage.reset();
}

std::unique_ptr<TMemoryDevice> RenderPageToImage(TDviDocument& document, TPageRenderer& renderer,
                                                 const TPictureLayout& layout, const TImageRequest& request,
                                                 std::unique_ptr<TMemoryDevice> recycled) {
  const Int64 width = std::max<Int64>(layout.width, 1), height = std::max<Int64>(layout.height, 1);
  TMessenger& messenger = request.page.messenger ? *request.page.messenger : document.messenger;
  if (width > MaxImageSide || height > MaxImageSide) {
    messenger.ShowError(ImageTooLargeMessage);
    return nullptr;
  }
  std::unique_ptr<TMemoryDevice> image;
  try {
    if (recycled && recycled->Width() == width && recycled->Height() == height &&
        recycled->NumColors() == request.numColors) {
      image = std::move(recycled);
      image->Clear();
    } else {
      recycled.reset();
      image = std::make_unique<TMemoryDevice>(int(width), int(height), request.numColors);
    }
  } catch (const std::bad_alloc&) {
    messenger.ShowError(MemoryError);
    return nullptr;
  }
  TDrawParameters parameters;
  parameters.originX = layout.originX;
  parameters.originY = layout.originY;
  parameters.printMode = request.printMode;
  parameters.rect = TViewRect{0, 0, int(width), int(height)};
  parameters.page = request.page;
  renderer.DrawPage(document, *image, parameters);
  return image;
}

}  // namespace zerevuviv
