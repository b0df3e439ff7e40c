// Draws the interpreted page of a document onto an output device: in
// horizontal bands of at most 65520 bytes, each cleared, given every item of
// the display list by OR, and copied to the device. Below zoom 0.91 a view
// pixel shows the share of ink of its cell of font pixels as a grey level.
// A page with colours (ink other than black, paper other than white, or
// layers drawn by others) goes through a colour band instead: its runs of
// items of one colour are ORed into the band as above and blended in their
// colour, in display-list order (ColourBand.h).
//
// Font pixels are the display list's coordinates; view pixels are the page
// at the current Zoom with its top-left corner at (originX, originY).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bitmaps/RasterPrimitives.h"
#include "dvi/DviDocument.h"
#include "dvi/EmPointIndex.h"
#include "dvi/Pictures.h"
#include "platform/MemoryDevice.h"
#include "platform/OutputDevice.h"
#include "render/ColourBand.h"
#include "render/GreyPalette.h"
#include "render/LineEngine.h"
#include "render/PageLayers.h"

namespace zerevuviv {

constexpr std::size_t MaxBandBytes = 65520;  // one band bitmap stays below 64 KB

extern const TMessage RectangleTooWideMessage;  // "窗口太宽" / "Error: drawing rectangle too wide!"

struct TViewRect {
  int left = 0, top = 0;      // view pixels
  int right = 0, bottom = 0;  // view pixels, exclusive
  bool Empty() const { return right <= left || bottom <= top; }
};

// The page a draw shows and where its messages go. Unset members stand for
// the document's own display list, picture names and messenger; a thread
// that draws one page while other threads draw theirs gives its own.
struct TPageSource {
  const TDisplayList* items = nullptr;
  const std::vector<char>* pictureNames = nullptr;
  TMessenger* messenger = nullptr;
  TPageLayers* layers = nullptr;  // the images of the page's Layer items; none: they show nothing
};

// What a page is drawn for. Only the screen shows the dotted page frame;
// while the session is printing or previewing it paints and reloads nothing.
enum class TPrintMode : std::uint8_t { Screen, Print, Preview };

// The view's state that one DrawPage needs; the page view, the printout and
// zerevuviv-render each fill it.
struct TDrawParameters {
  int originX = 0, originY = 0;  // view pixels: the page's top-left corner (the margins at Zoom)
  TPrintMode printMode = TPrintMode::Screen;
  TViewRect rect;                // what to draw, in view pixels
  double factor = 1.0;           // view pixels per logical unit of the device (print preview: its reduction)
  TPageSource page;
};

// The band depth: the device's colours (NUMCOLORS read as unsigned 16 bits:
// 8 from 256, 4 from 16, else 1) and the zoom (4 below 0.91, else 1) each
// allow a depth; the smaller is used.
int ChooseBandDepth(int numColors, double zoom);

struct TBandGeometry {
  std::size_t rowBytes = 0;  // of one band row, padded to 4 bytes
  int rowsPerBand = 0;       // 0: a single row exceeds MaxBandBytes
};
TBandGeometry BandGeometry(std::int64_t width, std::int64_t height, int depth);

// Where an item with positive width and height lands, in view pixels:
// size ws x hs, top-left corner (xs, ys), its reference row vs rows below
// the top. The reference row is placed by rounding its own position up, so
// items of one baseline share it whatever their heights.
struct TItemPlacement {
  std::int64_t xs = 0, ys = 0, ws = 1, hs = 1, vs = 0;
};
TItemPlacement PlaceItem(const TDisplayItem& item, double zoom, int originX, int originY);

class TPageRenderer {
 public:
  TPageRenderer();

  // Draws the document's display list into parameters.rect of dc. A
  // rectangle whose single row needs more than MaxBandBytes shows
  // RectangleTooWideMessage and draws nothing; without memory for the band
  // bitmap nothing is drawn (the next paint tries again).
  void DrawPage(TDviDocument& document, TOutputDevice& dc, const TDrawParameters& parameters);

  // Recolours the band bitmap for a changed Gamma; the first call also makes
  // the logical palette.
  void BuildGreyPalette(double gamma, TOutputDevice& dc);
  bool RealizeGreyPalette(bool invalidate, TOutputDevice& dc);

  const TDib* BandDib() const { return bandDib_.get(); }
  int BandDepth() const { return bandDib_ ? bandDib_->depth : 0; }
  // The band being drawn; inactive outside DrawPage.
  const TBand& CurrentBand() const { return band_; }
  const TGreyPalette& Palette() const { return palette_; }

 private:
  bool PrepareBandDib(int width, int rows, int depth, double gamma, TOutputDevice& dc);
  void StartBand(const TDviDocument& document, const TDrawParameters& parameters, int top, int bottom);
  void DrawBand(TDviDocument& document, const TDrawParameters& parameters, int top, int bottom);
  void DrawColourBand(TDviDocument& document, const TDrawParameters& parameters, int top, int bottom);
  void AddToRun(const TDisplayItem& item, const TItemPlacement& place);
  void FlushRun();
  void DrawLayer(const TDisplayItem& item, const TItemPlacement& place);
  bool PlaceItems(const TDviDocument& document, const TDrawParameters& parameters);
  void DrawItem(TDviDocument& document, const TDisplayItem& item, const TItemPlacement& place,
                const TDrawParameters& parameters);
  void DrawGlyph(const TDisplayItem& item, const TItemPlacement& place, const TGlyphBitmap& bitmap,
                 TScaledImageSlot& scaledImage);
  const TScaledImage* ScaledImageOf(const TGlyphBitmap& bitmap, int w, int h, const TItemPlacement& place,
                                    TScaledImageSlot& scaledImage);
  void DrawPicture(TDviDocument& document, const std::string& fileName, std::int64_t w, std::int64_t h,
                   std::int64_t x, std::int64_t y);
  void ResetLineEngine(const TDviDocument& document);
  void DrawEmItem(TDviDocument& document, const TDisplayItem& item, const TDrawParameters& parameters);
  void DrawPageFrame(const TDviDocument& document, const TDrawParameters& parameters, TOutputDevice& dc);

  std::unique_ptr<TDib> bandDib_;
  // The page of the DrawPage running.
  const TDisplayList* items_ = nullptr;
  const std::vector<char>* pictureNames_ = nullptr;
  TMessenger* messenger_ = nullptr;
  TPageLayers* layers_ = nullptr;
  bool colourPage_ = false;       // the page of the DrawPage running goes through colourBand_
  TRgbColor paper_ = WhitePaper;  // of that page
  TColourBand colourBand_;
  TRgbColor ink_ = BlackInk;      // of the run being drawn
  TRasterRect runArea_;           // view pixels the run being drawn may have inked
  std::unique_ptr<TScaledImage> unkeptImage_;  // a glyph's image that another thread's replaced in its slot
  std::vector<TItemPlacement> placements_;  // of the display list's items, made once per DrawPage for all bands
  TEmPointIndex emPoints_;                   // of the display list, made with the placements
  TBand band_;
  TGreyPalette palette_;
  std::string pictureName_;  // reused for every picture item
  TPictureFile picture_;
  std::vector<std::uint8_t> pictureRows_;  // the row window of the picture being drawn
  TLineEngine lineEngine_;
  double defaultLineWidth_ = 0;  // em: lines, view pixels: 0.4 pt at the magnification and Zoom
  double lineWidth_ = 0;         // the current em: line width, view pixels
  double aspect_ = 1;            // ResY / ResX: a width across rows is width x aspect
};

// Frees the scaledImage of every glyph; called before Zoom changes.
void FreeScaledGlyphs(TDviDocument& document);

// Where the page stands in the page view's picture and how large the
// picture is (the view geometry computes it).
struct TPictureLayout {
  int originX = 0, originY = 0;  // view pixels
  std::int64_t width = 0, height = 0;
};

struct TImageRequest {
  TPrintMode printMode = TPrintMode::Screen;   // Screen: draw the page frame
  int numColors = TMemoryDevice::MaxColors;    // what the image reports as its colour count
  TPageSource page;
};

// Draws the interpreted page as one paint of the whole picture of the page
// view into a new image of the picture's size. Null when the picture is
// larger than MaxImageSide pixels in either direction or cannot be held; the
// message has then been shown.
constexpr std::int64_t MaxImageSide = 32767;
// `recycled`, an image of an earlier page, is drawn into (cleared) when it
// has the size and colour count wanted, instead of a new one.
std::unique_ptr<TMemoryDevice> RenderPageToImage(TDviDocument& document, TPageRenderer& renderer,
                                                 const TPictureLayout& layout,
                                                 const TImageRequest& request = TImageRequest(),
                                                 std::unique_ptr<TMemoryDevice> recycled = nullptr);

}  // namespace zerevuviv
