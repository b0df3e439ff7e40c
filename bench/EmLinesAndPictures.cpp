// Drawing pages of em: lines and BMF pictures at zoom 1 and 0.2, as the
// page view repaints them: the display list made by interpreting a DVI
// with the specials, then DrawPage over the whole picture of the page.
// Page 1 has a thousand diagonal lines and a large compressed picture,
// page 2 the lines alone, page 3 the picture alone; page 4 is empty (the
// cost of clearing and copying the bands).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchDocument.h"
#include "base/DocumentError.h"
#include "dvi/PageInterpreter.h"
#include "platform/MemoryDevice.h"
#include "render/PageRenderer.h"
#include "session/ViewGeometry.h"
#include "writers/BmfEncoder.h"

namespace zerevuviv {
namespace {

constexpr std::int32_t Inch = 4736287;  // DVI units (TeX's num/den: 72.27 pt of 65536)
constexpr int Lines = 1000;
constexpr int PictureWidth = 3000, PictureHeight = 2400;  // 5 x 4 inches at 600 dpi

// A figure as a scanner gives one: mostly paper, with rings, a frame and
// blocks of dense speckle where text would be, so that rows use all three
// record modes.
std::vector<TBmfRow> FigureRows() {
  std::vector<TBmfRow> rows(PictureHeight, TBmfRow((PictureWidth + 7) / 8, 0));
  std::uint32_t noise = 12345;
  for (int y = 0; y < PictureHeight; ++y) {
    for (int x = 0; x < PictureWidth; ++x) {
      const double r = std::hypot(x - 1100.0, y - 1200.0);
      bool ink = r < 1000 && std::fmod(r, 60.0) < 6;                                   // rings
      ink = ink || x < 8 || x >= PictureWidth - 8 || y < 8 || y >= PictureHeight - 8;  // frame
      if (x > 2200 && x < 2900 && y % 40 < 24) {                                       // a column of text
        noise = noise * 1103515245u + 12345u;
        ink = (noise >> 16) % 3 == 0;
      }
      if (ink) rows[std::size_t(y)][std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    }
  }
  return rows;
}

// The special `text` at (x, y) from the page's origin, the position kept.
void SpecialAt(DviWriter& w, std::int32_t x, std::int32_t y, const std::string& text) {
  w.Push().Right(x).Down(y).Special(text).Pop();
}

// Lines from a grid of 20 x 50 starting points, each 1.2 by 0.9 inches down
// to the right, all inside the page; the points are numbered per page.
void DiagonalLines(DviWriter& w) {
  for (int i = 0; i < Lines; ++i) {
    const std::int32_t x = (i % 20) * Inch * 22 / 100, y = (i / 20) * Inch * 16 / 100;
    const int a = 2 * i + 1, b = 2 * i + 2;
    SpecialAt(w, x, y, "em:point " + std::to_string(a));
    SpecialAt(w, x + Inch * 12 / 10, y + Inch * 9 / 10, "em:point " + std::to_string(b));
    w.Special("em:line " + std::to_string(a) + "," + std::to_string(b));
  }
}

void Figure(DviWriter& w) { SpecialAt(w, Inch / 2, Inch * 5, "BMF=figure.bmf"); }

std::vector<std::uint8_t> PagesDocument() {
  DviWriter w;
  w.Preamble();
  w.BeginPage({1});
  DiagonalLines(w);
  Figure(w);
  w.EndPage();
  w.BeginPage({2});
  DiagonalLines(w);
  w.EndPage();
  w.BeginPage({3});
  Figure(w);
  w.EndPage();
  w.BeginPage({4});
  w.EndPage();
  w.Postamble();
  w.PostPost();
  return w.Bytes();
}

struct TPageFiles {
  TScratchDir dir;
  std::string dviPath, error;
  std::size_t pictureBytes = 0;

  TPageFiles() {
    TPictureHeader header;
    header.resolutionX = header.resolutionY = 600u << 16;
    header.width = PictureWidth;
    header.height = PictureHeight;
    const std::optional<std::vector<std::uint8_t>> picture = EncodeBmfCompressed(header, FigureRows());
    if (!picture) {
      error = "the picture has a row that no record holds";
      return;
    }
    pictureBytes = picture->size();
    dir.Write("figure.bmf", *picture);
    dviPath = dir.Write("figures.dvi", PagesDocument());
  }
};

const TPageFiles& Files() {
  static const auto files = std::make_unique<TPageFiles>();
  return *files;
}

const char* const PageNames[] = {"lines+picture", "lines", "picture", "empty"};

// DrawPage of page state.range(0) at zoom state.range(1) / 100, the page
// interpreted once before.
void BM_DrawPage(benchmark::State& state) {
  const TPageFiles& files = Files();
  if (!files.error.empty()) return state.SkipWithError(files.error.c_str());
  const int page = int(state.range(0));
  TBenchViewer viewer(files.dir);
  viewer.options.Zoom = double(state.range(1)) / 100;
  TDviDocument& document = viewer.session.Document();
  if (viewer.session.LoadDocument(files.dviPath) != 0 || InterpretPage(document, page) != 0)
    return state.SkipWithError("the page could not be interpreted");
  const TPictureLayout layout = PictureLayout(document);
  TMemoryDevice device(int(layout.width), int(layout.height));
  TDrawParameters parameters;
  parameters.originX = layout.originX;
  parameters.originY = layout.originY;
  parameters.rect = TViewRect{0, 0, int(layout.width), int(layout.height)};
  TPageRenderer renderer;
  renderer.DrawPage(document, device, parameters);
  for (auto _ : state) {
    renderer.DrawPage(document, device, parameters);
    benchmark::ClobberMemory();
  }
  state.SetLabel(PageNames[page]);
  state.counters["view_px"] = double(layout.width * layout.height);
  state.counters["items"] = double(document.Page.DisplayList.Size());
  if (page == 0 || page == 2) state.counters["bmf_KiB"] = double(files.pictureBytes) / 1024;
  CloseDocument(document);
}
BENCHMARK(BM_DrawPage)
    ->ArgNames({"page", "zoom%"})
    ->ArgsProduct({{0, 1, 2, 3}, {100, 20}})
    ->Unit(benchmark::kMillisecond);

// Interpreting page 1 (the 3000 specials and the picture's header).
void BM_InterpretLinesAndPicturePage(benchmark::State& state) {
  const TPageFiles& files = Files();
  if (!files.error.empty()) return state.SkipWithError(files.error.c_str());
  TBenchViewer viewer(files.dir);
  TDviDocument& document = viewer.session.Document();
  if (viewer.session.LoadDocument(files.dviPath) != 0) return state.SkipWithError("the document did not open");
  for (auto _ : state)
    if (InterpretPage(document, 0) != 0) return state.SkipWithError("the page could not be interpreted");
  CloseDocument(document);
}
BENCHMARK(BM_InterpretLinesAndPicturePage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zerevuviv
