/*
 * Connects the find bar to the document's text search. Start records the query, start page and
 * document version and launches the search; Poll then copies the matches at each timer tick until
 * the search finishes, and chooses the first one to show. Show and MarkShownPage pass page turns
 * and marks to the view, while Step moves through the matches already known. current_ is an index
 * into matches_, so the two are reset together.
 */
#include "text/TextFind.h"

#include <QLineEdit>
#include <QStatusBar>

#include "frame/MainWindow.h"
#include "messages/Message.h"
#include "text/FindBar.h"
#include "view/PageView.h"

namespace zerevuviv {

TTextFind::TTextFind(TMainWindow& window, TFindBar& bar) : window_(window), bar_(bar) {
  polling_.setInterval(PollMs);
  connect(&polling_, &QTimer::timeout, this, &TTextFind::Poll);
  connect(&bar_, &TFindBar::TextEdited, this, &TTextFind::Start);
  connect(&bar_, &TFindBar::NextRequested, this, &TTextFind::Next);
  connect(&bar_, &TFindBar::PreviousRequested, this, &TTextFind::Previous);
  connect(&bar_, &TFindBar::CloseRequested, this, &TTextFind::Close);
  connect(&window_.View(), &TPageView::DocumentChanged, this, &TTextFind::DocumentChanged);
}

void TTextFind::Open() {
  bar_.Open();
  // A query that has neither matches nor a running search is tried again when the bar is opened.
  if (!query_.empty() && matches_.empty() && !Searching()) Start(bar_.Edit()->text());
}

void TTextFind::Close() {
  polling_.stop();
  window_.View().Text().StopSearch();
  matches_.clear();
  current_ = -1;
  // With the query empty, DocumentChanged starts no search and sets no marks after closing.
  query_.clear();
  bar_.HideProgress();
  bar_.hide();
  window_.View().ClearFindMarks();
  window_.statusBar()->clearMessage();
  window_.View().TakeFocusBack();
}

void TTextFind::Start(const QString& text) {
  TPageView& view = window_.View();
  query_ = text.toStdString();
  matches_.clear();
  current_ = -1;
  bar_.SetNotFound(false);
  view.ClearFindMarks();
  // The page index can be negative when no page is shown; the search then starts at page 0.
  startPage_ = std::max(0, view.Session().PageIndex());
  version_ = view.Session().DocumentVersion();
  // Without a document the query is still kept, so DocumentChanged can start it once the document
  // version differs from version_.
  if (query_.empty() || !view.HasDocument()) {
    polling_.stop();
    view.Text().StopSearch();
    bar_.HideProgress();
    window_.statusBar()->clearMessage();
    return;
  }
  view.Text().StartSearch(query_, startPage_);
  polling_.start();
  // Polling at once updates the bar and status line without waiting for the first timer tick.
  Poll();
}

// The first match in the search's order (from the start page on, round to
// it) among those known, once the pages before it are searched; -1 if none.
int TTextFind::FirstFromStart(int pagesDone, int pageCount, bool finished) const {
  // Guards the modulo below against a page count of zero.
  if (pageCount <= 0) return -1;
  int best = -1, bestDistance = pageCount;
  for (std::size_t i = 0; i < matches_.size(); ++i) {
    // Distance counts pages forward from the start page, wrapping at the end: with 10 pages and
    // start page 7, a match on page 2 has distance (2 - 7 + 10) % 10 = 5.
    const int distance = (matches_[i].page - startPage_ + pageCount) % pageCount;
    // The strict comparison keeps the earliest listed match among several on the same page.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = int(i);
    }
  }
  // A match at distance 5 is accepted only when at least 6 pages are done, because a nearer page
  // could still yield one before that.
  return best >= 0 && (finished || bestDistance < pagesDone) ? best : -1;
}

void TTextFind::Poll() {
  TPageView& view = window_.View();
  const TSearchProgress progress = view.Text().Progress();
  std::vector<TTextMatch> found = view.Text().Matches();
  // Only the pages the page selection shows can be turned to.
  matches_.clear();
  for (TTextMatch& match : found)
    if (view.Session().IsSelected(match.page)) matches_.push_back(std::move(match));
  // The page is turned for the first match only. Later polls leave the user where they are and
  // just refresh the marks, since more matches may have come in for the page shown.
  if (current_ < 0) {
    const int first = FirstFromStart(progress.pagesDone, progress.pageCount, progress.finished);
    if (first >= 0) Show(first);
  } else {
    MarkShownPage();
  }
  if (progress.finished) {
    polling_.stop();
    bar_.HideProgress();
  } else {
    bar_.ShowProgress(progress.pagesDone, progress.pageCount);
  }
  // While the search runs an empty list proves nothing, so the text is marked only at the end.
  bar_.SetNotFound(progress.finished && matches_.empty());
  SayStatus(progress.finished, progress.pagesDone, progress.pageCount);
}

void TTextFind::SayStatus(bool finished, int pagesDone, int pageCount) {
  std::string text;
  const bool chinese = window_.Chinese();
  if (current_ >= 0) {
    text = chinese ? Format("第%d处，共%d处", current_ + 1, int(matches_.size()))
                   : Format("match %d of %d", current_ + 1, int(matches_.size()));
    if (!finished) text += chinese ? Format("（已查%d页，共%d页）", pagesDone, pageCount)
                                   : Format(" (%d of %d pages searched)", pagesDone, pageCount);
  } else if (!finished) {
    text = chinese ? Format("正在查找：第%d页，共%d页", pagesDone, pageCount)
                   : Format("Searching: page %d of %d", pagesDone, pageCount);
  } else {
    text = chinese ? "找不到“" + query_ + "”" : "\"" + query_ + "\" not found";
  }
  window_.statusBar()->showMessage(QString::fromStdString(text));
}

void TTextFind::Step(int direction) {
  // With the bar hidden, next and previous open it instead of stepping.
  if (!bar_.isVisible()) {
    Open();
    return;
  }
  if (matches_.empty()) return;
  const int count = int(matches_.size());
  // Adding count keeps the remainder from going negative: of 12 matches, previous from index 0
  // gives (0 - 1 + 12) % 12 = 11, and next from 11 gives 0. With no current match, either
  // direction shows index 0.
  Show(current_ < 0 ? 0 : (current_ + direction + count) % count);
  const TSearchProgress progress = window_.View().Text().Progress();
  SayStatus(progress.finished, progress.pagesDone, progress.pageCount);
}

void TTextFind::Show(int index) {
  // Set before the page turn and the marking, because MarkShownPage picks out the current match by
  // this index.
  current_ = index;
  TPageView& view = window_.View();
  const TTextMatch& match = matches_[std::size_t(index)];
  // A turn to another page is a jump: Back (Alt+Left) returns to where the search began.
  if (match.page != view.Session().PageIndex()) view.Session().JumpToPage(match.page);
  MarkShownPage();
  view.ShowBox(match.Bounds());
}

// Every match of the page shown; the current one when it is there.
void TTextFind::MarkShownPage() {
  TPageView& view = window_.View();
  const int page = view.Session().PageIndex();
  std::vector<TTextBox> boxes, current;
  for (std::size_t i = 0; i < matches_.size(); ++i) {
    if (matches_[i].page != page) continue;
    // A match can have several boxes; all of them go into the same list, so the match is marked as
    // a whole.
    auto& into = int(i) == current_ ? current : boxes;
    into.insert(into.end(), matches_[i].boxes.begin(), matches_[i].boxes.end());
  }
  view.SetFindMarks(page, std::move(boxes), std::move(current));
}

// A new version of the document is searched again; another page gets its marks.
void TTextFind::DocumentChanged() {
  if (!bar_.isVisible() || query_.empty()) return;
  // Start stores the new version, so a later signal for the same version only refreshes the marks.
  if (window_.View().Session().DocumentVersion() != version_) {
    Start(QString::fromStdString(query_));
    return;
  }
  MarkShownPage();
}

}  // namespace zerevuviv
