// The raster primitives under the page renderer, and a repaint of a full
// page of cached glyphs.
//
//   bench_RasterPrimitives [--benchmark_filter=REGEX]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "base/Messenger.h"
#include "bitmaps/RasterPrimitives.h"
#include "dvi/DviDocument.h"
#include "platform/HeadlessPlatform.h"
#include "platform/MemoryDevice.h"
#include "render/PageRenderer.h"

using namespace zerevuviv;

namespace {

// A glyph-layout bitmap with strokes: horizontal and vertical bars and a
// diagonal, as letters have.
std::vector<std::uint8_t> StrokeGlyph(int width, int height) {
  const int rowBytes = (width + 7) / 8;
  std::vector<std::uint8_t> bits(std::size_t(rowBytes * height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool ink = (x > width / 5 && x < width / 3) || (y > height / 2 && y < height / 2 + height / 8) ||
                       std::abs(x * height - y * width) < width * 3;
      if (ink) bits[std::size_t(y * rowBytes + x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    }
  return bits;
}

void BM_CountInk(benchmark::State& state) {
  const int cell = int(state.range(0));
  const std::vector<std::uint8_t> bits = StrokeGlyph(200, 200);
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (int x = 0; x + cell <= 200; x += cell) sum += CountInk(bits.data() + 50 * 25, 25, x, cell, cell);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (200 / cell));
}
BENCHMARK(BM_CountInk)->Arg(3)->Arg(5)->Arg(20);

void BM_ScaleRow(benchmark::State& state) {
  const int srcW = 600, dstW = int(state.range(0));
  const std::vector<std::uint8_t> glyph = StrokeGlyph(srcW, 4);
  std::vector<std::uint8_t> dst(std::size_t(dstW / 8 + 1), 0);
  for (auto _ : state) {
    ScaleRow(glyph.data(), srcW, dst.data(), dstW, 0, dstW - 1, 0);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(state.iterations() * (srcW / 8));
}
BENCHMARK(BM_ScaleRow)->Arg(120)->Arg(300)->Arg(600);

// Scaling one glyph of w x h font pixels at a zoom of 1 / reduction.
void BM_ScaleBitmap(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1)), reduction = int(state.range(2));
  const int depth = int(state.range(3));
  const int ws = (w + reduction - 1) / reduction, hs = (h + reduction - 1) / reduction;
  const std::vector<std::uint8_t> glyph = StrokeGlyph(w, h);
  std::vector<std::uint8_t> dst(DibRowBytes(ws, depth) * std::size_t(hs));
  for (auto _ : state) {
    std::fill(dst.begin(), dst.end(), 0);
    ScaleBitmap(TRowWindow::Whole(TConstBitmapView::Glyph(glyph.data(), w, h)), ws, hs, {0, 0, ws, hs},
                TBitmapView::Dib(dst.data(), ws, hs, depth), {0, 0});
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScaleBitmap)
    ->Args({50, 70, 5, 4})     // a 10 pt letter at 600 dpi, zoom 0.2
    ->Args({50, 70, 2, 1})     // the same on a 300 dpi monochrome printer
    ->Args({200, 200, 5, 4})   // a large Chinese character
    ->Args({200, 200, 1, 1});  // at zoom 1

// A cached glyph ORed into a band at a byte-aligned or a shifted column.
void BM_OrBlit(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1)), depth = int(state.range(2));
  const int dx = int(state.range(3));
  const int bandW = 1000, bandH = 60;
  std::vector<std::uint8_t> src(DibRowBytes(w, depth) * std::size_t(h), 0x5A);
  std::vector<std::uint8_t> band(DibRowBytes(bandW, depth) * bandH, 0);
  for (auto _ : state) {
    OrBlit(TConstBitmapView::Dib(src.data(), w, h, depth), {0, 0, w, h},
           TBitmapView::Dib(band.data(), bandW, bandH, depth), {dx, 5});
    benchmark::DoNotOptimize(band.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrBlit)
    ->Args({10, 14, 4, 100})   // zoom 0.2 letter, aligned
    ->Args({10, 14, 4, 101})   // shifted by one pixel
    ->Args({200, 50, 1, 96})
    ->Args({200, 50, 1, 99});

void BM_FillBandRect(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  std::vector<std::uint8_t> bits(DibRowBytes(1000, 4) * 60, 0);
  const TBand band{bits.data(), 1000, 4, 0, 0, 1000, 60};
  for (auto _ : state) {
    FillBandRect(band, w, h, 3, 2);
    benchmark::DoNotOptimize(bits.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillBandRect)->Args({700, 3})->Args({3, 60})->Args({900, 50});

// A repaint of a page of 3000 letters of 60 different glyphs, all cached,
// at zoom 0.2 on a 256-colour image.
void BM_RepaintPage(benchmark::State& state) {
  THeadlessPlatform platform;
  TViewerOptions options;
  options.Zoom = 0.2;
  TMessenger messenger(platform, options);
  TDviDocument document(options, messenger);
  std::mt19937 random(1);
  for (int g = 0; g < 60; ++g) {
    TPkGlyph glyph;
    glyph.width = std::uint16_t(30 + g % 25);
    glyph.height = std::uint16_t(40 + g % 30);
    glyph.bitmap = StrokeGlyph(glyph.width, glyph.height);
    document.Fonts.PkGlyphs.glyphs.push_back(std::move(glyph));
  }
  document.Fonts.PkGlyphs.start = {0, 60};
  document.Page.DisplayList.Allocate(3001);
  for (int i = 0; i < 3000; ++i) {
    const TPkGlyph& glyph = document.Fonts.PkGlyphs.glyphs[std::size_t(i % 60)];
    TDisplayItem item;
    item.type = TItemType::PkChar;
    item.ref = std::uint32_t(i % 60);
    item.width = std::int16_t(glyph.width);
    item.height = std::int16_t(glyph.height);
    item.x = std::int16_t(300 + (i % 60) * 70);
    item.y = std::int16_t(300 + (i / 60) * 120);
    item.base = std::int16_t(glyph.height - 10);
    document.Page.DisplayList.Append(item);
  }
  TDisplayItem end;
  document.Page.DisplayList.Append(end);
  TPageRenderer renderer;
  TMemoryDevice image(1000, 1400);
  TDrawParameters parameters;
  parameters.originX = parameters.originY = 47;
  parameters.rect = TViewRect{0, 0, 1000, 1400};
  renderer.DrawPage(document, image, parameters);  // scales every glyph once
  for (auto _ : state) renderer.DrawPage(document, image, parameters);
  state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_RepaintPage)->Unit(benchmark::kMillisecond);

}  // namespace
