#include "fonts/TypeOneFonts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "fonts/EncodingFile.h"
#include "fonts/FontLoading.h"
#include "fonts/PkFont.h"
#include "fonts/PsFontMap.h"
#include "fonts/TfmMetrics.h"
#include "platform/PrintableText.h"
#include "platform/TexFontFinder.h"
#include "platform/TypeOneFace.h"
#include "threads/OrderedWork.h"
#include "threads/ThreadCount.h"

namespace zerevuviv {

namespace {

constexpr std::uint32_t GlyphsPerItem = 24;  // records drawn as one piece of work
// A thread is started for every this many glyphs at most: a glyph takes some
// 20 to 50 µs, and a thread that draws a few milliseconds' worth costs more
// in start and hand-over than it saves.
constexpr std::size_t GlyphsPerThread = 256;

// What a font is drawn from.
struct TTypeOneSource {
  std::string path;  // the Type 1 file
  TTypeOneStyle style;
  std::shared_ptr<const TGlyphNames> names;  // none: the font's own encoding
  TTfmMetrics metrics;
};

std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

const TPsFontMap& TypeOneMap(const TDocumentFonts& document) {
  if (!document.Settings.TypeOneMap)
    document.Settings.TypeOneMap = std::make_shared<const TPsFontMap>(ReadTexLiveFontMap(*document.Settings.TexFonts));
  return *document.Settings.TypeOneMap;
}

std::shared_ptr<const TGlyphNames> EncodingOf(TTexFontFinder& fonts, const std::string& file, bool& ok) {
  ok = true;
  if (file.empty()) return nullptr;
  TMessage problem;
  const std::string path = fonts.FindFile(file, TTexFileKind::Encoding);
  const std::optional<TEncodingVector> vector = path.empty() ? std::nullopt : ReadEncodingFile(path, problem);
  if (!vector) {
    ok = false;
    return nullptr;
  }
  return std::make_shared<const TGlyphNames>(vector->glyphs);
}

// The font's Type 1 source, or none when it is left to the PK files.
std::optional<TTypeOneSource> FindSource(const TDocumentFonts& document, std::size_t font, int dpi) {
  TTexFontFinder* fonts = document.Settings.TexFonts;
  const TPkFontDef& def = document.Fonts.PkFonts[font];
  if (!fonts || document.Settings.PreferPkFiles || !IsSafePkFontName(def.name) || dpi <= 0) return std::nullopt;
  const TPsFontEntry* entry = TypeOneMap(document).Find(def.name);
  if (!entry || entry->fontFile.empty()) return std::nullopt;
  // A METAFONT font keeps its PK files, as mktexpk would make them.
  if (!fonts->FindFile(def.name + ".mf", TTexFileKind::MetafontSource).empty()) return std::nullopt;
  TTypeOneSource source;
  source.path = fonts->FindFile(entry->fontFile, TTexFileKind::TypeOne);
  const std::string tfm = fonts->FindFile(def.name + ".tfm", TTexFileKind::Tfm);
  if (source.path.empty() || tfm.empty()) return std::nullopt;
  const std::optional<std::vector<std::uint8_t>> tfmBytes = ReadBytes(tfm);
  const std::optional<TTfmMetrics> metrics = tfmBytes ? ReadTfmMetrics(*tfmBytes) : std::nullopt;
  if (!metrics) return std::nullopt;
  source.metrics = *metrics;
  bool encodingRead = false;
  source.names = EncodingOf(*fonts, entry->encodingFile, encodingRead);
  if (!encodingRead) return std::nullopt;
  // The em at the design size, as a PK file of this resolution draws it.
  const double designInches = double(def.designSize) * double(document.File.Num) / double(document.File.Den) / 254000.0;
  source.style.pixelsPerEm = designInches * dpi;
  source.style.slant = entry->SlantValue();
  source.style.extend = entry->ExtendValue();
  return source;
}

// A piece of work: records [begin, end) of one font.
struct TItem {
  std::size_t font = 0;  // index into the sources
  std::uint32_t begin = 0, end = 0;
  std::vector<TTypeOneGlyph> glyphs;
  std::vector<char> drawn;  // per record: 1 drawn, 0 the face has no such glyph
  bool done = false;        // false: left to the calling thread
};

// The face a thread draws with, kept while its items are of the same font.
struct TWorkerFace {
  std::size_t font = std::size_t(-1);
  std::unique_ptr<TTypeOneFace> face;
};

struct TFontJob {
  std::size_t pkFont;
  TTypeOneSource source;
  // The face opened when the font was chosen, for the first thread that
  // draws the font; the others open their own (a face is one thread's).
  std::unique_ptr<TTypeOneFace> opened;
  bool undefined = false;  // a code the TFM file or the face lacks was set blank
};

// The faces of the jobs, handed out to the threads.
class TFaces {
 public:
  explicit TFaces(std::vector<TFontJob>& jobs) : jobs_(jobs) {}

  TTypeOneFace* For(TWorkerFace& worker, std::size_t job) {
    if (worker.font == job) return worker.face.get();
    worker.font = job;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      worker.face = std::move(jobs_[job].opened);
    }
    if (!worker.face) {
      const TTypeOneSource& source = jobs_[job].source;
      worker.face = TTypeOneFace::Open(source.path, source.style, source.names.get());
    }
    return worker.face.get();
  }

 private:
  std::vector<TFontJob>& jobs_;
  std::mutex mutex_;
};

void DrawItem(const TDocumentFonts& document, const std::vector<TFontJob>& jobs, TFaces& faces, TItem& item,
              TWorkerFace& worker) {
  TTypeOneFace* face = faces.For(worker, item.font);
  const std::uint32_t first = document.Fonts.PkGlyphs.Begin(jobs[item.font].pkFont);
  item.glyphs.resize(item.end - item.begin);
  item.drawn.assign(item.end - item.begin, 0);
  for (std::uint32_t k = item.begin; k < item.end; ++k) {
    const TPkGlyph& record = document.Fonts.PkGlyphs.glyphs[first + k];
    if (record.bitmap.empty() && face) item.drawn[k - item.begin] = face->Draw(record.code, item.glyphs[k - item.begin]);
  }
  item.done = true;
}

void KeepGlyph(const TDocumentFonts& document, TFontJob& job, const TAdvanceScale& advances, TPkGlyph& record,
               TTypeOneGlyph& glyph, bool drawn) {
  const std::optional<std::int32_t>& width = job.source.metrics.widths[record.code];
  if (!drawn || !width) {
    job.undefined = true;
    glyph.width = glyph.height = 1;
    glyph.hoff = glyph.voff = 0;
    glyph.bits.assign(1, 0);
  }
  ReserveGlyphBuffer(document.Loader, document.Settings, glyph.bits.size());
  std::copy(glyph.bits.begin(), glyph.bits.end(), document.Loader.GlyphBuffer.begin());
  record.bitmap = CopyGlyph(document.Loader, document.Settings, glyph.width, glyph.height);
  record.width = std::uint16_t(glyph.width);
  record.height = std::uint16_t(glyph.height);
  record.hoff = std::int16_t(glyph.hoff);
  record.voff = std::int16_t(glyph.voff);
  record.advance = width ? advances.Advance(*width) : 0;
  TTypeOneGlyph().bits.swap(glyph.bits);
}

// Cuts each font's records still without a bitmap into items.
std::vector<TItem> CutIntoItems(const TDocumentFonts& document, const std::vector<TFontJob>& jobs) {
  std::vector<TItem> items;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const std::uint32_t count = document.Fonts.PkGlyphs.CountOf(jobs[j].pkFont);
    for (std::uint32_t begin = 0; begin < count; begin += GlyphsPerItem) {
      TItem item;
      item.font = j;
      item.begin = begin;
      item.end = std::min(count, begin + GlyphsPerItem);
      items.push_back(std::move(item));
    }
  }
  return items;
}

double PointsOf(const TDocumentFonts& document, const TPkFontDef& font) {
  return double(font.scale) * double(document.File.Num) / double(document.File.Den) * 0.00001 / 2.54 * 72.27 *
         double(document.File.Mag) * 0.001;
}

void NoteSource(const TDocumentFonts& document, std::size_t font, const std::string& path) {
  if (document.Fonts.PkPaths.size() < document.Fonts.PkFonts.size()) document.Fonts.PkPaths.resize(document.Fonts.PkFonts.size());
  if (document.Fonts.PkSources.size() < document.Fonts.PkFonts.size())
    document.Fonts.PkSources.resize(document.Fonts.PkFonts.size(), TPkFontSource::None);
  document.Fonts.PkPaths[font] = path;
  document.Fonts.PkSources[font] = TPkFontSource::TypeOne;
}

// Draws the items on the loader's threads; the calling thread keeps the
// glyphs in order (their memory is counted there) and draws what another
// thread could not.
void DrawFonts(const TDocumentFonts& document, std::vector<TFontJob>& jobs) {
  std::vector<TItem> items = CutIntoItems(document, jobs);
  std::size_t glyphs = 0;
  for (const TItem& item : items) glyphs += item.end - item.begin;
  const int threads = int(std::max<std::size_t>(
      1, std::min<std::size_t>(std::size_t(ThreadsFor(document.Settings.Threads)), glyphs / GlyphsPerThread)));
  std::vector<TWorkerFace> workers(static_cast<std::size_t>(threads));
  TFaces faces(jobs);
  std::vector<TAdvanceScale> advances;
  for (const TFontJob& job : jobs) advances.emplace_back(document, job.pkFont);
  const TPrepareItem draw = [&](std::size_t i, int worker) {
    try {
      DrawItem(document, jobs, faces, items[i], workers[std::size_t(worker)]);
    } catch (const std::bad_alloc&) {
      items[i].done = false;
    }
  };
  TWorkerFace own;  // the calling thread's, for what the others left
  const TFinishItem keep = [&](std::size_t i) {
    TItem& item = items[i];
    TFontJob& job = jobs[item.font];
    const TPkFontDef& def = document.Fonts.PkFonts[job.pkFont];
    if (item.begin == 0)
      document.messenger.ShowProgress(FormatPair("装载字库 %s at %0.4lgpt", "Loading font %s at %0.4lgpt",
                                                 def.name.c_str(), PointsOf(document, def)));
    if (!item.done) DrawItem(document, jobs, faces, item, own);
    const std::uint32_t first = document.Fonts.PkGlyphs.Begin(job.pkFont);
    for (std::uint32_t k = item.begin; k < item.end; ++k) {
      TPkGlyph& record = document.Fonts.PkGlyphs.glyphs[first + k];
      if (record.bitmap.empty())
        KeepGlyph(document, job, advances[item.font], record, item.glyphs[k - item.begin], item.drawn[k - item.begin]);
    }
    std::vector<TTypeOneGlyph>().swap(item.glyphs);
  };
  RunOrdered(items.size(), threads, draw, keep);
}

void ReportUndefined(const TDocumentFonts& document, const TFontJob& job) {
  const std::string shown = PrintableText(job.source.path);
  document.messenger.ShowError(FormatPair("有字符没定义.\n\"%s\"", "undefined character(s) found.\n\"%s\"",
                                          shown.c_str()));
}

}  // namespace

bool PkFilesPreferredByEnvironment() {
  const char* value = std::getenv(TypeOneSourceVariable);
  return value && std::strcmp(value, "pk") == 0;
}

void LoadTypeOneFonts(const TDocumentFonts& document) {
  if (!document.Settings.TexFonts) return;
  std::vector<TFontJob> jobs;
  const std::size_t fonts = std::min(document.Fonts.PkFonts.size(), document.Fonts.PkGlyphs.FontCount());
  for (std::size_t f = 0; f < fonts; ++f) {
    if (document.Fonts.PkGlyphs.CountOf(f) == 0) continue;
    const TPkFontDef& def = document.Fonts.PkFonts[f];
    const int dpi = FontDpi(def, document.File.Mag, document.options.ResX);
    std::optional<TTypeOneSource> source = FindSource(document, f, dpi);
    std::unique_ptr<TTypeOneFace> face =
        source ? TTypeOneFace::Open(source->path, source->style, source->names.get()) : nullptr;
    // A file FreeType cannot read is left to the PK files too.
    if (!face) continue;
    NoteSource(document, f, source->path);
    TakeBackPkGlyphs(document, f);
    jobs.push_back({f, std::move(*source), std::move(face)});
  }
  if (jobs.empty()) return;
  DrawFonts(document, jobs);
  for (const TFontJob& job : jobs)
    if (job.undefined) ReportUndefined(document, job);
}

}  // namespace zerevuviv
