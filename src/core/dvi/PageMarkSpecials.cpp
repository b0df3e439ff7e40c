/*
 * Sorts a special by its prefix, scales its position to font pixels and hands the text after the
 * prefix to the matching recorder.
 */
#include "dvi/PageMarkSpecials.h"

#include "dvi/DviScale.h"
#include "dvi/HyperrefPdfmark.h"
#include "dvi/HypertexSpecials.h"
#include "dvi/SourceSpecials.h"

namespace zerevuviv {

namespace {

// Searching backwards from position 0 can match only at the start, so a long special is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

void NotePageMark(TDviDocument& document, const std::string& text, std::int32_t h, std::int32_t v) {
  const bool pdfmark = StartsWith(text, "ps:SDict begin ");
  const bool hypertex = StartsWith(text, "html:");
  const bool source = StartsWith(text, "src:");
  if (!pdfmark && !hypertex && !source) return;
  const TMarkPoint at{ScaleToPixels(h, TScaleMode::Round, document.File.FixedX),
                      ScaleToPixels(v, TScaleMode::Round, document.File.FixedY)};
  TPageMarks& marks = document.Page.Marks;
  // Each offset is its prefix's length, 15 counting the space after "begin", and must change with
  // it.
  if (pdfmark)
    NotePdfmark(marks, text.substr(15), at, TMarkUnits{document.options.ResX, document.options.ResY});
  else if (hypertex)
    NoteHypertex(marks, text.substr(5), at, document.Page.DisplayList);
  else
    NoteSourceSpecial(marks, text.substr(4), at);
}

void FinishPageMarks(TDviDocument& document) {
  // The open link keeps only its first item's index, so the page's items must still be in the
  // list.
  CloseHypertexLink(document.Page.Marks, document.Page.DisplayList);
}

}  // namespace zerevuviv
