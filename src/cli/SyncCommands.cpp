/*
 * Answers the three queries between page, source and links on a loaded session. A text request is
 * parsed first, a page number is checked against the document, then the session is asked and the
 * answer goes to `out` as one JSON object per line. Failures are reported through the messenger
 * before anything is written to `out`, so a result of 1 means no output.
 */
#include "SyncCommands.h"

#include "JsonWriter.h"
#include "sync/SyncRequests.h"

namespace zerevuviv {

namespace {

// Pages count from 0, so a document of 12 pages accepts 0 to 11.
bool CheckPage(TDocumentSession& session, int page) {
  const int pageCount = session.Document().File.PageCount;
  if (page >= 0 && page < pageCount) return true;
  session.Messenger().ShowError(
      FormatPair("页索引%d超出范围 (0..%d)", "Page index %d is out of range (0..%d)", page, pageCount - 1));
  return false;
}

}  // namespace

int PrintSourcePlaces(TDocumentSession& session, const std::string& request, std::FILE* out) {
  const auto source = ParseSourceRequest(request);
  if (!source) {
    session.Messenger().ShowError(FormatPair("非法的源文件位置 \"%s\" (应为 行:列:文件)",
                                             "Invalid source place \"%s\" (LINE:COLUMN:FILE expected)", request.c_str()));
    return 1;
  }
  const std::vector<TPageBox> boxes = session.PlacesOf(*source);
  if (boxes.empty()) {
    // The arguments stand in the order of the Chinese text, file before line; the English text
    // names them by position because it puts the line first.
    session.Messenger().ShowError(FormatPair("文档中找不到%s第%d行", "Line %2$d of %1$s is not found in the document",
                                             source->file.c_str(), source->line));
    return 1;
  }
  for (const TPageBox& box : boxes)
    std::fprintf(out, "{\"page\": %d, \"x\": %d, \"y\": %d, \"width\": %d, \"height\": %d}\n", box.page, box.x, box.y,
                 box.width, box.height);
  return 0;
}

int PrintSourceOfPoint(TDocumentSession& session, const std::string& request, std::FILE* out) {
  const auto point = ParsePagePointRequest(request);
  if (!point) {
    session.Messenger().ShowError(FormatPair("非法的页面位置 \"%s\" (应为 页:X:Y)",
                                             "Invalid page point \"%s\" (PAGE:X:Y expected)", request.c_str()));
    return 1;
  }
  // Tested before the lookup, so that a wrong page is not reported as a point without a source
  // line.
  if (!CheckPage(session, point->page)) return 1;
  const auto source = session.SourceAt(point->page, point->x, point->y);
  if (!source) {
    session.Messenger().ShowError(TMessage("此处没有源文件位置 (没有SyncTeX文件或源文件特殊命令)",
                                           "No source line for this point (no SyncTeX file or source specials)"));
    return 1;
  }
  // JsonString supplies the quotes itself, so the format has none around the file.
  std::fprintf(out, "{\"file\": %s, \"line\": %d, \"column\": %d}\n", JsonString(source->file).c_str(), source->line,
               source->column);
  return 0;
}

int PrintPageLinks(TDocumentSession& session, int page, std::FILE* out) {
  if (!CheckPage(session, page)) return 1;
  // A page without links prints nothing and still returns 0.
  for (const TPageLink& link : session.LinksOf(page)) {
    std::fprintf(out, "{\"x0\": %d, \"y0\": %d, \"x1\": %d, \"y1\": %d", link.area.x0, link.area.y0, link.area.x1,
                 link.area.y1);
    // The object opened above is still without its closing brace; each path from here must write
    // one.
    if (!link.uri.empty()) {
      std::fprintf(out, ", \"uri\": %s}\n", JsonString(link.uri).c_str());
      continue;
    }
    std::fprintf(out, ", \"name\": %s", JsonString(link.destination).c_str());
    // An unknown destination is no failure: its name is printed with a null page and the loop goes
    // on.
    if (const auto target = session.FindDestination(link.destination))
      std::fprintf(out, ", \"page\": %d, \"x\": %d, \"y\": %d}\n", target->page, target->x, target->y);
    else
      std::fprintf(out, ", \"page\": null}\n");
  }
  return 0;
}

}  // namespace zerevuviv
