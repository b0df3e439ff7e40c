#include "fonts/OutlineGlyphs.h"

#include <algorithm>
#include <new>

#include "base/DocumentError.h"
#include "fonts/FontLoading.h"
#include "fonts/OutlineScan.h"
#include "fonts/SlotFonts.h"
#include "fonts/TrueTypeGlyphs.h"
#include "threads/OrderedWork.h"
#include "threads/ThreadCount.h"

namespace zerevuviv {

namespace {

constexpr std::size_t ProgressEvery = 16;  // glyphs of a slot between progress texts

// Closes the outline font however the slot's loading ends.
class TOutlineFontGuard {
 public:
  explicit TOutlineFontGuard(TOutlineFont& font) : font_(font) {}
  ~TOutlineFontGuard() { font_.Close(); }
  TOutlineFontGuard(const TOutlineFontGuard&) = delete;
  TOutlineFontGuard& operator=(const TOutlineFontGuard&) = delete;

 private:
  TOutlineFont& font_;
};

TMessage Padded(const TMessage& text) {
  return TMessage(Format("%-60s", text.chinese.c_str()), Format("%-60s", text.english.c_str()));
}

void ShowGlyphProgress(const TDocumentFonts& document, int slot, std::size_t k, int quWei) {
  const int index = int(k);
  const TMessage text =
      slot == 0 ? FormatPair("装载用户字库 - %-5d(code=%04d)", "Loading user font - %-5d(code=%04d)", index, quWei)
                : FormatPair("装载字库 %s - %-5d(code=%04d)", "Loading font %s - %-5d(code=%04d)",
                             document.Settings.SlotFonts[std::size_t(slot)].fileName.c_str(), index, quWei);
  document.messenger.ShowProgress(Padded(text));
}

// Leaves the ordered run when loading must end: DocumentError with the
// message follows once the run's threads have ended.
struct TLoadingEnds {
  TMessage message;
};

// A record of the slot that must be drawn: record k at its size, its bytes
// read from the font file, and what drawing it gave.
struct TOutlineJob {
  std::size_t k = 0;
  TGlyphSize size;
  TOutlineRecord record;
  TGlyphBitmap bitmap;
  int error = 0;
  bool noMemory = false;
};

// The records without a bitmap once the set-aside glyphs have been taken back.
std::vector<TOutlineJob> CollectJobs(const TDocumentFonts& document, int slot) {
  std::vector<TOutlineJob> jobs;
  std::vector<TCjkGlyph>& glyphs = document.Fonts.ZitiSlots[std::size_t(slot)].glyphs;
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    TCjkGlyph& record = glyphs[k];
    if (record.sizeIndex >= document.Fonts.CcFonts.size()) continue;
    const TCcFontDef& cell = document.Fonts.CcFonts[record.sizeIndex];
    const TGlyphSize size = SlotGlyphSize(document.Settings, slot, cell.width, cell.height);
    if (record.bitmap.empty())
      record.bitmap = TakeSetAsideCjkGlyph(document.SetAside, slot, record.code, size.width, size.height);
    if (record.bitmap.empty()) {
      TOutlineJob job;
      job.k = k;
      job.size = size;
      jobs.push_back(std::move(job));
    }
  }
  return jobs;
}

// The file is read once, record after record, before the glyphs are drawn.
void ReadRecords(TOutlineFont& font, std::vector<TOutlineJob>& jobs, const std::vector<TCjkGlyph>& glyphs) {
  for (TOutlineJob& job : jobs) {
    const int code = glyphs[job.k].code;
    job.record.code = code;
    if (code < font.Count()) font.ReadRecord(code, job.record);
  }
}

// Draws the jobs on the loader's threads, each with its own crossing lists;
// the calling thread takes the results in the slot's order, showing progress
// and asking about damaged glyphs as a glyph-by-glyph loading would.
void DrawJobs(const TDocumentFonts& document, int slot, std::vector<TOutlineJob>& jobs) {
  const int threads = ThreadsFor(document.Settings.Threads);
  const std::size_t workAreaSize = document.Loader.OutlineWorkArea.size();
  std::vector<std::vector<std::uint8_t>> workAreas(std::size_t(std::max(threads, 1)));
  const TOutlineFont& font = document.Loader.OutlineFont;
  const TPrepareItem draw = [&](std::size_t i, int worker) {
    TOutlineJob& job = jobs[i];
    std::vector<std::uint8_t>& workArea = worker == 0 ? document.Loader.OutlineWorkArea : workAreas[std::size_t(worker)];
    try {
      if (workArea.size() != workAreaSize) workArea.assign(workAreaSize, 0);
      job.bitmap.assign(GlyphBytes(job.size.width, job.size.height), 0);
      job.error = RenderOutlineRecord(font, job.record, job.size.width, job.size.height, job.bitmap.data(), workArea);
    } catch (const std::bad_alloc&) {
      job.noMemory = true;
    }
    TOutlineRecord().bytes.swap(job.record.bytes);
  };
  std::vector<TCjkGlyph>& glyphs = document.Fonts.ZitiSlots[std::size_t(slot)].glyphs;
  const TFinishItem keep = [&](std::size_t i) {
    TOutlineJob& job = jobs[i];
    TCjkGlyph& record = glyphs[job.k];
    const int quWei = QuWeiNumber(GbSequenceNumber(slot, record.code));
    if (job.k % ProgressEvery == 0) ShowGlyphProgress(document, slot, job.k, quWei);
    if (job.noMemory) throw TLoadingEnds{MemoryError};
    if (job.error != 0) {
      const TMessage failed = FormatPair("字库数据有错, 错误码=%d, 字符码=%d",
                                         "failed to unpack the character. Error code=%d, char code=%d", job.error,
                                         quWei);
      if (document.messenger.Warn(failed, true) == 0) throw TLoadingEnds{TMessage()};
    }
    // Also after an error the user passed: the glyph holds what was drawn.
    record.bitmap = std::move(job.bitmap);
  };
  try {
    RunOrdered(jobs.size(), threads, draw, keep);
  } catch (const TLoadingEnds& end) {
    // Only now, with every thread ended, may the document close.
    DocumentError(document.failure, end.message);
  }
}

void LoadSlot(const TDocumentFonts& document, int slot) {
  document.messenger.ShowProgress(std::string());
  TOutlineFontGuard guard(document.Loader.OutlineFont);
  std::vector<TOutlineJob> jobs = CollectJobs(document, slot);
  if (jobs.empty()) return;
  OpenSlotFont(document, slot);
  ReadRecords(document.Loader.OutlineFont, jobs, document.Fonts.ZitiSlots[std::size_t(slot)].glyphs);
  DrawJobs(document, slot, jobs);
}

}  // namespace

void LoadOutlineGlyphs(const TDocumentFonts& document) {
  if (document.Fonts.CcFonts.empty()) return;
  const int slots = std::min<int>(ZitiSlotCount, int(document.Fonts.ZitiSlots.size()));
  for (int s = 0; s < slots; ++s) {
    // The zitis with a TrueType face have been drawn from it, except the
    // user font: a face for ziti 0 serves only its symbols (slot 1), so
    // slot 0 still comes from its outline font.
    if (s != 0 && TrueTypeFace(document.Settings.TrueTypeFonts, s / 2)) continue;
    if (!document.Fonts.ZitiSlots[std::size_t(s)].glyphs.empty()) LoadSlot(document, s);
  }
}

int RenderOutlineGlyph(TFontLoaderScratch& loader, int code, int width, int height) {
  return RenderOutlineGlyph(loader.OutlineFont, code, width, height, loader.GlyphBuffer, loader.OutlineWorkArea);
}

}  // namespace zerevuviv
