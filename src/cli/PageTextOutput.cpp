/*
 * Prints the text of one page, or the places where a query is found, for use on the command line.
 * Both work through a text object built on the session for the length of the call; errors go to
 * the session's messenger and not into the output.
 */
#include "PageTextOutput.h"

#include "session/DocumentText.h"

namespace zerevuviv {

namespace {

std::string BoxArray(const TTextBox& box) {
  return "[" + std::to_string(box.left) + "," + std::to_string(box.top) + "," + std::to_string(box.right) + "," +
         std::to_string(box.bottom) + "]";
}

}  // namespace

int PrintPageText(TDocumentSession& session, int index, std::FILE* out) {
  // Held as a signed int so that a negative index is compared correctly.
  const int pageCount = session.Document().File.PageCount;
  if (index < 0 || index >= pageCount) {
    session.Messenger().ShowError(
        FormatPair("页索引%d超出范围 (0..%d)", "Page index %d is out of range (0..%d)", index, pageCount - 1));
    return 1;
  }
  TDocumentText text(session);
  const auto page = text.Page(index);
  if (!page) {
    session.Messenger().ShowError(FormatPair("无法读取第%d页", "Page %d cannot be read", index));
    return 1;
  }
  const std::string all = page->page.Text();
  std::fputs(all.c_str(), out);
  // A page without text prints nothing at all, not even an empty line, and still counts as
  // success.
  if (!all.empty()) std::fputc('\n', out);
  return 0;
}

int PrintMatches(TDocumentSession& session, const std::string& query, std::FILE* out) {
  TDocumentText text(session);
  // Finding nothing prints nothing and also returns 0, so a caller has to look at the output to
  // tell.
  for (const TTextMatch& match : text.FindAll(query)) {
    const TTextBox bounds = match.Bounds();
    std::string line = "{\"page\":" + std::to_string(match.page) + ",\"left\":" + std::to_string(bounds.left) +
                       ",\"top\":" + std::to_string(bounds.top) + ",\"right\":" + std::to_string(bounds.right) +
                       ",\"bottom\":" + std::to_string(bounds.bottom) + ",\"boxes\":[";
    // A match running over two lines gives two boxes, as in [[120,400,310,450],[90,460,200,510]].
    for (std::size_t i = 0; i < match.boxes.size(); ++i) line += (i ? "," : "") + BoxArray(match.boxes[i]);
    line += "]}\n";
    std::fputs(line.c_str(), out);
  }
  return 0;
}

}  // namespace zerevuviv
