// Chinese glyphs drawn from a TrueType face: the font loading of a document
// with 3000 distinct characters whose ziti A is assigned "AR PL UMing CN",
// and the same glyphs rendered one by one through TTrueTypeFont, which
// leaves out the document's bookkeeping.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BenchDocument.h"
#include "base/DocumentError.h"
#include "bitmaps/GlyphTables.h"
#include "dvi/ChineseText.h"
#include "dvi/DocumentOpening.h"
#include "dvi/Prescan.h"
#include "fonts/FontLoading.h"
#include "fonts/Gb2312Unicode.h"
#include "fonts/TrueTypeAssignments.h"
#include "fonts/TrueTypeGlyphs.h"
#include "platform/FreeTypeRasterizer.h"

namespace zerevuviv {
namespace {

constexpr int DocumentCharacters = 3000;
constexpr int ZitiA = 1;
const char* const Face = "AR PL UMing CN";

// The document beside an HZFONTS holding only a ccfonts.def that names no
// file: a glyph taken from an outline font would fail the loading.
struct TTrueTypeFiles {
  TScratchDir dir;
  std::string dviPath;
  TTrueTypeAssignments assignments;
  bool faceInstalled = false;

  TTrueTypeFiles() {
    TFaceMatch match;
    faceInstalled = TFreeTypeRasterizer().MatchFace(Face, 400, false, match);
    dir.Write("HZFONTS/ccfonts.def", std::string("- 1 - 1\n"));
    dviPath = dir.Write("chinese.dvi", ChineseDocumentBytes(DocumentCharacters));
    TLogFont chosen;
    ChosenLogFont(Face, 400, false, chosen);
    DefineTrueTypeFace(assignments, ZitiA, chosen);
  }
};

const TTrueTypeFiles& Files() {
  static const auto files = std::make_unique<TTrueTypeFiles>();
  return *files;
}

// LoadFonts of the opened and prescanned document at `dpi` (state.range(0)):
// FreeType's rasteriser made, the face selected, every glyph rendered and
// copied into its record.
void BM_LoadTrueTypeGlyphsOfDocument(benchmark::State& state) {
  const TTrueTypeFiles& files = Files();
  if (!files.faceInstalled) return state.SkipWithError("AR PL UMing CN is not installed (fonts-arphic-uming)");
  TBenchViewer viewer(files.dir);
  viewer.options.ResX = viewer.options.ResY = double(state.range(0));
  std::size_t glyphs = 0;
  int cell = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TDviDocument document(viewer.options, viewer.messenger);
    document.Settings.TrueTypeFonts = &files.assignments;
    const bool opened = OpenDocument(document, files.dviPath) == 0 && PrescanDocument(document) == 0;
    state.ResumeTiming();
    if (!opened || LoadFonts(document) != 0) return state.SkipWithError("the document did not load");
    state.PauseTiming();
    glyphs = document.Fonts.ZitiSlots[2].glyphs.size();
    cell = SlotCellSize(document.Fonts, 2, 0).width;
    CloseDocument(document);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(glyphs));
  state.counters["glyphs"] = double(glyphs);
  state.counters["cell_px"] = cell;
}
BENCHMARK(BM_LoadTrueTypeGlyphsOfDocument)->Arg(600)->Arg(150)->Unit(benchmark::kMillisecond);

// The document's 3000 codes rendered into cells for a nominal size x size
// cell, the face selected once.
void BM_RenderTrueTypeGlyphs(benchmark::State& state) {
  const TTrueTypeFiles& files = Files();
  if (!files.faceInstalled) return state.SkipWithError("AR PL UMing CN is not installed (fonts-arphic-uming)");
  const int size = int(state.range(0));
  TFreeTypeRasterizer rasterizer;
  TTrueTypeFont font(&files.assignments, rasterizer);
  if (font.SelectTrueTypeFont(ZitiA, size, size) != 0) return state.SkipWithError("the face cannot be selected");
  const int firstLevelOne = Gb2312Level1.FirstSequence();
  std::size_t ink = 0;
  for (auto _ : state) {
    for (int k = 0; k < DocumentCharacters; ++k) {
      const TGlyphBitmap glyph = font.RenderTrueTypeGlyph(unsigned(GbCode(firstLevelOne + k)));
      ink += glyph.size();
    }
  }
  benchmark::DoNotOptimize(ink);
  state.SetItemsProcessed(state.iterations() * DocumentCharacters);
  state.counters["cell_px"] = font.CellWidth();
}
BENCHMARK(BM_RenderTrueTypeGlyphs)->Arg(83)->Arg(21)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zerevuviv
