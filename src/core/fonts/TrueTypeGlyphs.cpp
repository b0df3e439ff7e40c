#include "fonts/TrueTypeGlyphs.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <new>
#include <tuple>
#include <vector>

#include "base/DocumentError.h"
#include "bitmaps/RasterPrimitives.h"
#include "fonts/FontLoading.h"
#include "platform/FreeTypeRasterizer.h"
#include "threads/OrderedWork.h"
#include "threads/ThreadCount.h"

namespace zerevuviv {

namespace {

constexpr double CellGrowth = 1.1;        // a TrueType cell is 10 % larger than the nominal one
constexpr double ItalicCellGrowth = 1.5;  // and an italic one 50 % wider
constexpr int LevelOneRange = 3760;       // keeps a ziti's level-2 requests after its level-1 ones

// value + 0.5 truncated, at least 1 and within 16 bits (a damaged
// assignment file may hold any mag).
std::int16_t RoundedPixels(double value) {
  const double rounded = value + 0.5;
  if (!(rounded >= 1)) return 1;
  if (rounded >= std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  return std::int16_t(rounded);
}

int Clamped(long long value) {
  return int(std::min<long long>(std::max<long long>(value, std::numeric_limits<int>::min()),
                                 std::numeric_limits<int>::max()));
}

TMessage PaddedProgress(const TMessage& text) {
  return TMessage(Format("%-60s", text.chinese.c_str()), Format("%-60s", text.english.c_str()));
}

// The slots a ziti's face draws: 2z + 1 and, except for ziti 0 (whose slot 0
// is the document's user font), 2z; -1 for none.
std::array<int, 2> FaceSlots(int z) { return {2 * z + 1, z >= 1 ? 2 * z : -1}; }

bool SlotExists(const TDocumentFonts& document, int slot) {
  return slot >= 0 && std::size_t(slot) < document.Fonts.ZitiSlots.size();
}

// A record that the face must draw, and its slot.
struct TRequest {
  TCjkGlyph* record;
  int slot;
};

// The ziti's records without a bitmap after the set-aside glyphs have been
// taken back: slot 2z + 1, then slot 2z.
void CollectRequests(const TDocumentFonts& document, int z, std::vector<TRequest>& requests) {
  for (const int slot : FaceSlots(z)) {
    if (!SlotExists(document, slot)) continue;
    for (TCjkGlyph& record : document.Fonts.ZitiSlots[std::size_t(slot)].glyphs) {
      if (!record.bitmap.empty() || record.sizeIndex >= document.Fonts.CcFonts.size()) continue;
      const TCcFontDef& nominal = document.Fonts.CcFonts[record.sizeIndex];
      const TCellSize cell = TrueTypeCell(document.Settings, z, nominal.width, nominal.height).value_or(TCellSize());
      record.bitmap = TakeSetAsideCjkGlyph(document.SetAside, slot, record.code, cell.width, cell.height);
      if (record.bitmap.empty()) requests.push_back({&record, slot});
    }
  }
}

// One font per nominal size: by size, then by code with the level-2 slot after the level-1 slot.
void SortRequests(std::vector<TRequest>& requests) {
  std::sort(requests.begin(), requests.end(), [](const TRequest& a, const TRequest& b) {
    return std::make_tuple(a.record->sizeIndex, a.record->code + LevelOneRange * (a.slot % 2)) <
           std::make_tuple(b.record->sizeIndex, b.record->code + LevelOneRange * (b.slot % 2));
  });
}

std::size_t RecordCount(const TDocumentFonts& document, int z) {
  std::size_t count = 0;
  for (const int slot : FaceSlots(z))
    if (SlotExists(document, slot)) count += document.Fonts.ZitiSlots[std::size_t(slot)].Count();
  return count;
}

// Leaves the ordered run when the user declines to go on.
struct TDeclined {};

// What drawing a request gave, kept until the calling thread takes it.
struct TDrawnGlyph {
  TGlyphBitmap bitmap;
  bool drawn = false;  // false: no other thread could draw it; the calling thread does
};

// Draws requests[first .. last) with the selected font on the loader's
// threads, each with a font of its own, and gives the calling thread the
// glyphs in order: progress every 16th request, a question for each glyph
// the face could not give.
void RenderSameSize(const TDocumentFonts& document, const std::string& face, const std::vector<TRequest>& requests,
                    std::size_t first, std::size_t last, TTrueTypeFont& font) {
  int threads = ThreadsFor(document.Settings.Threads);
  std::vector<std::unique_ptr<TTrueTypeFont>> clones(std::size_t(std::max(threads, 1)));
  // A font that cannot be had twice is drawn by the calling thread alone.
  if (threads > 1) {
    clones[1] = font.CloneForThread();
    if (!clones[1]) threads = 1;
  }
  std::vector<TDrawnGlyph> drawn(last - first);
  const TPrepareItem draw = [&](std::size_t n, int worker) {
    const TRequest& request = requests[first + n];
    if (request.slot == 1 && request.record->code == 0) return;  // the ideographic space stays blank
    const unsigned gbCode = unsigned(GbCode(GbSequenceNumber(request.slot, request.record->code)));
    if (worker == 0) {
      drawn[n].bitmap = font.RenderTrueTypeGlyph(gbCode);
      drawn[n].drawn = true;
      return;
    }
    try {
      std::unique_ptr<TTrueTypeFont>& own = clones[std::size_t(worker)];
      if (!own) own = font.CloneForThread();
      if (!own) return;
      drawn[n].bitmap = own->RenderTrueTypeGlyph(gbCode);
      drawn[n].drawn = true;
    } catch (const std::bad_alloc&) {
      // Left to the calling thread.
    }
  };
  const TFinishItem keep = [&](std::size_t n) {
    const std::size_t i = first + n;
    TCjkGlyph& record = *requests[i].record;
    const int slot = requests[i].slot;
    if (slot == 1 && record.code == 0) return;
    const int sequence = GbSequenceNumber(slot, record.code);
    const int quWei = QuWeiNumber(sequence);
    if ((i + 1) % 16 == 0)
      document.messenger.ShowProgress(PaddedProgress(FormatPair("装载TrueType字库 `%s' - %-5d(code=%04d)",
                                                                "Loading TrueType font `%s' - %-5d(code=%04d)",
                                                                face.c_str(), int(i), quWei)));
    record.bitmap = drawn[n].drawn ? std::move(drawn[n].bitmap) : font.RenderTrueTypeGlyph(unsigned(GbCode(sequence)));
    if (record.bitmap.empty() &&
        !document.messenger.Warn(FormatPair("调入字符失败(区位码=%04d)!", "Cannot load character (QuWei=%04d)", quWei),
                                 true))
      throw TDeclined{};
  };
  try {
    RunOrdered(last - first, threads, draw, keep);
  } catch (const TDeclined&) {
    // Only now, with every thread ended, may the document close.
    DocumentError(document.failure, TMessage());
  }
}

// The requests from `first` on that share its nominal size end here.
std::size_t EndOfSize(const std::vector<TRequest>& requests, std::size_t first) {
  std::size_t last = first;
  while (last < requests.size() && requests[last].record->sizeIndex == requests[first].record->sizeIndex) ++last;
  return last;
}

// Only the ideographic space, which is never drawn.
bool NothingToDraw(const std::vector<TRequest>& requests, std::size_t first, std::size_t last) {
  for (std::size_t i = first; i < last; ++i)
    if (requests[i].slot != 1 || requests[i].record->code != 0) return false;
  return true;
}

// Draws the sorted requests of ziti z, selecting the face once per nominal
// size. A face that cannot be selected skips the rest of the ziti when the
// user goes on.
void RenderRequests(const TDocumentFonts& document, int z, const std::string& face,
                    const std::vector<TRequest>& requests, TGlyphRasterizer& rasterizer) {
  TTrueTypeFont font(document.Settings.TrueTypeFonts, rasterizer);
  for (std::size_t first = 0; first < requests.size();) {
    const std::size_t last = EndOfSize(requests, first);
    if (!NothingToDraw(requests, first, last)) {
      const TCcFontDef& nominal = document.Fonts.CcFonts[requests[first].record->sizeIndex];
      if (font.SelectTrueTypeFont(z, nominal.width, nominal.height) != 0) {
        if (document.messenger.Warn(TMessage("字库打开失败", "Cannot open TrueType font"), true)) return;
        DocumentError(document.failure, TMessage());
      }
      RenderSameSize(document, face, requests, first, last, font);
    }
    first = last;
  }
}

void LoadTrueTypeZiti(const TDocumentFonts& document, int z, std::vector<TRequest>& requests,
                      const std::function<TGlyphRasterizer&()>& rasterizer) {
  const std::size_t count = RecordCount(document, z);
  if (count == 0) return;
  const std::string face = *TrueTypeFace(document.Settings.TrueTypeFonts, z);
  document.messenger.ShowProgress(
      FormatPair("装载TrueType字库 `%s' ...", "Loading TrueType font `%s' ...", face.c_str()));
  std::vector<TRequest>().swap(requests);
  try {
    requests.reserve(count);
  } catch (const std::bad_alloc&) {
    if (document.messenger.Warn(TMessage("内存不够", "No enough memory"), true)) return;
    DocumentError(document.failure, TMessage());
  }
  CollectRequests(document, z, requests);
  if (requests.empty()) return;
  SortRequests(requests);
  RenderRequests(document, z, face, requests, rasterizer());
}

}  // namespace

std::optional<std::string> TrueTypeFace(const TTrueTypeAssignments* assignments, int ziti, TCellSize* cell) {
  if (assignments == nullptr || !assignments->HasFace(ziti)) return std::nullopt;
  const TTrueTypeAssignment& assignment = *assignments->Of(ziti);
  if (cell != nullptr) {
    const double widthGrowth = assignment.logFont.lfItalic != 0 ? ItalicCellGrowth : CellGrowth;
    cell->width = RoundedPixels(assignment.mag * cell->width * widthGrowth);
    cell->height = RoundedPixels(assignment.mag * cell->height * CellGrowth);
  }
  return assignment.logFont.FaceName();
}

std::optional<TCellSize> TrueTypeCell(const TFontSettings& settings, int ziti, int width, int height) {
  TCellSize cell;
  cell.width = std::int16_t(width);
  cell.height = std::int16_t(height);
  if (!TrueTypeFace(settings.TrueTypeFonts, ziti, &cell)) return std::nullopt;
  return cell;
}

int TTrueTypeFont::SelectTrueTypeFont(int ziti, int width, int height) {
  ReleaseTrueTypeFont();
  TCellSize cell;
  cell.width = std::int16_t(width);
  cell.height = std::int16_t(height);
  if (!TrueTypeFace(assignments_, ziti, &cell)) return 1;
  const TTrueTypeAssignment& assignment = *assignments_->Of(ziti);
  const int emWidth = RoundedPixels(assignment.mag * width);
  const int emHeight = RoundedPixels(assignment.mag * height);
  TLogFont logFont = assignment.logFont;
  logFont.lfHeight = std::int16_t(emHeight);
  logFont.lfWidth = std::int16_t((emWidth + 1) / 2);
  logFont.lfQuality = ProofQuality;
  font_ = rasterizer_.CreateFontIndirect(logFont);
  if (!font_) return 1;
  cellWidth_ = cell.width;
  cellHeight_ = cell.height;
  offsetX_ = (cellWidth_ - emWidth + 1) / 2;
  offsetY_ = (cellHeight_ - emHeight + 1) / 2;
  descent_ = font_->GetTextMetrics().tmDescent;
  return 0;
}

std::unique_ptr<TTrueTypeFont> TTrueTypeFont::CloneForThread() const {
  if (!font_) return nullptr;
  std::unique_ptr<TRasterFont> font = font_->CloneForThread();
  if (!font) return nullptr;
  auto clone = std::make_unique<TTrueTypeFont>(assignments_, rasterizer_);
  clone->font_ = std::move(font);
  clone->cellWidth_ = cellWidth_;
  clone->cellHeight_ = cellHeight_;
  clone->offsetX_ = offsetX_;
  clone->offsetY_ = offsetY_;
  clone->descent_ = descent_;
  return clone;
}

TGlyphBitmap TTrueTypeFont::RenderTrueTypeGlyph(unsigned gbCode) {
  if (!font_) return TGlyphBitmap();
  TGlyphMetrics metrics;
  const long size = font_->GetGlyphOutline(gbCode, metrics, 0, nullptr);
  if (size <= 0) return TGlyphBitmap();
  std::vector<std::uint8_t> image;
  TGlyphBitmap glyph;
  try {
    image.resize(std::size_t(size));
    glyph.resize(GlyphBytes(cellWidth_, cellHeight_));
  } catch (const std::bad_alloc&) {
    return TGlyphBitmap();
  }
  if (font_->GetGlyphOutline(gbCode, metrics, image.size(), image.data()) <= 0) return TGlyphBitmap();
  const std::uint32_t boxWidth = metrics.gmBlackBoxX, boxHeight = metrics.gmBlackBoxY;
  // Only an image that lies inside what was fetched is drawn.
  if (boxWidth > std::uint32_t(std::numeric_limits<int>::max()) ||
      boxHeight > std::uint32_t(std::numeric_limits<int>::max()) ||
      GlyphOutlineRowBytes(boxWidth) * boxHeight > image.size())
    return glyph;
  // The baseline lies descent rows above the em square's bottom.
  const int x = Clamped(static_cast<long long>(metrics.gmptGlyphOrigin.x) + offsetX_);
  const int y = Clamped(static_cast<long long>(cellHeight_) - metrics.gmptGlyphOrigin.y - descent_ - offsetY_);
  const auto outline = TConstBitmapView::Padded(image.data(), int(boxWidth), int(boxHeight), 1, 4, false);
  OrBlit(outline, outline.Bounds(), TBitmapView::Glyph(glyph.data(), cellWidth_, cellHeight_), {x, y});
  return glyph;
}

void LoadTrueTypeGlyphs(const TDocumentFonts& document) {
  if (document.Fonts.CcFonts.empty() || document.Settings.TrueTypeFonts == nullptr) return;
  std::unique_ptr<TFreeTypeRasterizer> freeType;  // made only when a face must draw
  const std::function<TGlyphRasterizer&()> rasterizer = [&]() -> TGlyphRasterizer& {
    if (document.Settings.GlyphRasterizer != nullptr) return *document.Settings.GlyphRasterizer;
    if (!freeType) freeType = std::make_unique<TFreeTypeRasterizer>();
    return *freeType;
  };
  std::vector<TRequest> requests;
  for (int z = 0; z < ZitiCount; ++z) {
    if (TrueTypeFace(document.Settings.TrueTypeFonts, z)) LoadTrueTypeZiti(document, z, requests, rasterizer);
  }
}

}  // namespace zerevuviv
