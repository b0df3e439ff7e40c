/*
 * Takes a document from a file name to an interpreted page. Loading opens the file, prescans it,
 * loads the fonts and parses the page list, in that order, and stops at the first step that fails.
 * Showing a page works on the document left by a successful load.
 */
#include "DocumentSession.h"

#include "dvi/DocumentOpening.h"
#include "dvi/PageInterpreter.h"
#include "dvi/Prescan.h"
#include "fonts/FontLoading.h"

namespace zerevuviv {

int TDocumentSession::Load(const std::string& fileName) {
  if (OpenDocument(document_, fileName) != 0) return 1;
  if (PrescanDocument(document_) != 0) return 1;
  if (LoadFonts(document_) != 0) return 1;
  if (ParsePageList(document_, document_.options.PageList) != 0) return 1;
  return 0;
}

int TDocumentSession::ShowPage(int index) {
  // Refused before anything is interpreted; with 5 pages, 0 to 4 are accepted.
  if (index < 0 || index >= document_.PageCount) {
    messenger_.ShowError(FormatPair("页索引%d超出范围 (0..%d)", "Page index %d is out of range (0..%d)", index,
                                    int(document_.PageCount) - 1));
    return 1;
  }
  if (InterpretPage(document_, index) != 0) return 1;
  // As the page view does: the file is closed while a page is shown.
  document_.Reader.Close();
  return 0;
}

}  // namespace zerevuviv
