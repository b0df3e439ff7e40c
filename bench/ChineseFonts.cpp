// Chinese glyphs from outline font files: scan-converting every glyph of a
// level-1 file made from AR PL UMing (as hzfont makes it: kind 1, 256-unit
// grid) at a screen and at a print size, and opening a document with 3000
// distinct characters whose FontDir holds that file. bench/OutlineScan.cpp
// times the scan converter alone on one synthetic glyph.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BenchDocument.h"
#include "base/DocumentError.h"
#include "bitmaps/GlyphTables.h"
#include "dvi/DocumentOpening.h"
#include "dvi/Prescan.h"
#include "fonts/FontLoading.h"
#include "fonts/OutlineFont.h"
#include "fonts/OutlineScan.h"
#include "platform/FreeTypeRasterizer.h"
#include "writers/FaceOutlines.h"

namespace zerevuviv {
namespace {

constexpr int DocumentCharacters = 3000;

// The scratch directory with HZFONTS/SONG1.HZ (ziti A's level-1 file),
// HZFONTS/ccfonts.def and the document, made once for all benchmarks.
struct TChineseFontFiles {
  TScratchDir dir;
  std::string error;  // why the files could not be made
  std::string fontPath, dviPath;
  std::size_t fontBytes = 0;

  TChineseFontFiles() {
    TFaceMatch match;
    if (!TFreeTypeRasterizer().MatchFace("AR PL UMing CN", 400, false, match)) {
      error = "AR PL UMing CN is not installed (fonts-arphic-uming)";
      return;
    }
    TFaceOutlines face;
    if (auto message = face.Open(match.file, match.index)) {
      error = message->english;
      return;
    }
    const std::vector<std::uint8_t> font =
        BuildOutlineFont(face, Gb2312Level1, TOutlineKind::KeyIndexed, OutlineMaxStepGrid).Bytes();
    fontBytes = font.size();
    fontPath = dir.Write("HZFONTS/SONG1.HZ", font);
    dir.Write("HZFONTS/ccfonts.def", SlotFontsDefinition({{"-", 1}, {"-", 1}, {"SONG1.HZ", 1}}));
    dviPath = dir.Write("chinese.dvi", ChineseDocumentBytes(DocumentCharacters));
  }
};

const TChineseFontFiles& Files() {
  static const auto files = std::make_unique<TChineseFontFiles>();
  return *files;
}

// Every glyph of the file at size x size pixels, read from the file and
// decoded as the font loader does it.
void BM_ScanEveryLevelOneGlyph(benchmark::State& state) {
  const TChineseFontFiles& files = Files();
  if (!files.error.empty()) return state.SkipWithError(files.error.c_str());
  const int size = int(state.range(0));
  std::vector<std::uint32_t> index;
  TOutlineFont font(index);
  if (font.Open(files.fontPath) != 0) return state.SkipWithError("cannot open the outline font");
  std::vector<std::uint8_t> bitmap(GlyphBytes(size, size));
  std::vector<std::uint8_t> work(65520);  // the font loader's work area with Chinese fonts
  for (auto _ : state) {
    for (int code = 0; code < font.Count(); ++code)
      if (RenderOutlineGlyph(font, code, size, size, bitmap, work) != 0)
        return state.SkipWithError("a glyph failed to scan-convert");
    benchmark::DoNotOptimize(bitmap.data());
  }
  state.SetItemsProcessed(state.iterations() * font.Count());
  state.counters["glyphs"] = font.Count();
  state.counters["file_KiB"] = double(files.fontBytes) / 1024;
}
BENCHMARK(BM_ScanEveryLevelOneGlyph)->Arg(24)->Arg(96)->Unit(benchmark::kMillisecond);

// The viewer opening the document at 600 dpi (83 x 83 pixel cells): the
// phases timed are open and prescan, font loading, or all three.
enum class TPhases { OpenAndPrescan, LoadFonts, All };

void OpenChineseDocument(benchmark::State& state, TPhases phases) {
  const TChineseFontFiles& files = Files();
  if (!files.error.empty()) return state.SkipWithError(files.error.c_str());
  TBenchViewer viewer(files.dir);
  std::size_t glyphs = 0;
  for (auto _ : state) {
    TDviDocument document(viewer.options, viewer.messenger);
    if (phases == TPhases::LoadFonts) state.PauseTiming();
    bool failed = OpenDocument(document, files.dviPath) != 0 || PrescanDocument(document) != 0;
    if (phases == TPhases::LoadFonts) state.ResumeTiming();
    if (phases != TPhases::OpenAndPrescan) failed = failed || LoadFonts(document) != 0;
    state.PauseTiming();  // not the freeing of the document
    if (!failed) glyphs = document.Fonts.ZitiSlots[2].glyphs.size();
    CloseDocument(document);
    state.ResumeTiming();
    if (failed) return state.SkipWithError("the document did not load");
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(glyphs));
  state.counters["glyphs"] = double(glyphs);
}
void BM_OpenAndPrescanChineseDocument(benchmark::State& state) { OpenChineseDocument(state, TPhases::OpenAndPrescan); }
void BM_LoadFontsOfChineseDocument(benchmark::State& state) { OpenChineseDocument(state, TPhases::LoadFonts); }
void BM_OpenPrescanLoadChineseDocument(benchmark::State& state) { OpenChineseDocument(state, TPhases::All); }
BENCHMARK(BM_OpenAndPrescanChineseDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFontsOfChineseDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPrescanLoadChineseDocument)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zerevuviv
