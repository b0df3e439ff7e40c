/*
 * Builds the text of pages and finds matches in it, keeping each page's text in a list that the
 * calling thread and the search thread share under a mutex. Calls that read pages or start a
 * search first compare the session's version with the one held, and drop the kept text when they
 * differ. Each thread reads through a reader of its own, while progress and matches pass through a
 * state object shared with the search thread.
 */
#include "session/DocumentText.h"

#include "platform/TexFontFinder.h"

namespace zerevuviv {

namespace {

std::shared_ptr<const TPageText> MakePageText(TTextPage page) {
  auto text = std::make_shared<TPageText>();
  text->page = std::move(page);
  text->search = MakeSearchText(text->page);
  return text;
}

}  // namespace

TDocumentText::TDocumentText(TDocumentSession& session) : session_(session), version_(session.DocumentVersion()) {}

// The search thread uses this object's members, so it must be joined before they go; destroying a
// joinable std::thread would also end the program.
TDocumentText::~TDocumentText() { StopSearch(); }

void TDocumentText::FollowVersion() {
  if (version_ == session_.DocumentVersion()) return;
  // The search must have ended before the pages are cleared, or its thread could put text of the
  // old version back into the list.
  StopSearch();
  version_ = session_.DocumentVersion();
  fontText_.reset();
  reader_.reset();
  std::lock_guard<std::mutex> lock(pagesMutex_);
  pages_.clear();
}

std::shared_ptr<const TDocumentFontText> TDocumentText::FontText() {
  if (!fontText_) {
    TTexFontFinder* finder = session_.Document().Settings.TexFonts;
    fontText_ = MakeDocumentFontText(session_.Document().Fonts, finder ? *finder : KpathseaFonts());
  }
  return fontText_;
}

std::shared_ptr<const TPageText> TDocumentText::Known(int index) const {
  std::lock_guard<std::mutex> lock(pagesMutex_);
  return index >= 0 && std::size_t(index) < pages_.size() ? pages_[std::size_t(index)] : nullptr;
}

void TDocumentText::Keep(int index, std::shared_ptr<const TPageText> text) {
  std::lock_guard<std::mutex> lock(pagesMutex_);
  // Keeping page 7 in a list of 3 makes it 8 long, with null for pages 3 to 6, which Known reports
  // as not read yet.
  if (pages_.size() <= std::size_t(index)) pages_.resize(std::size_t(index) + 1);
  // The lock is not held while a page is read, so both threads may make the same page's text; the
  // first one kept stays.
  if (!pages_[std::size_t(index)]) pages_[std::size_t(index)] = std::move(text);
}

std::shared_ptr<const TPageText> TDocumentText::ShownPage() {
  FollowVersion();
  if (!session_.DocOpen() || !session_.PageReady()) return nullptr;
  const int index = session_.PageIndex();
  if (auto known = Known(index)) return known;
  const TDviDocument& document = session_.Document();
  auto text = MakePageText(MakeTextPage(document.Page.DisplayList, document.Fonts, document.File, *FontText()));
  Keep(index, text);
  return text;
}

std::shared_ptr<const TPageText> TDocumentText::ReadWith(TTextReader& reader, int index) {
  if (auto known = Known(index)) return known;
  auto page = reader.Read(index);
  if (!page) return nullptr;
  auto text = MakePageText(std::move(*page));
  Keep(index, text);
  return text;
}

std::shared_ptr<const TPageText> TDocumentText::Page(int index) {
  FollowVersion();
  if (!session_.DocOpen()) return nullptr;
  if (auto known = Known(index)) return known;
  if (!reader_) reader_ = std::make_unique<TTextReader>(session_.Document(), FontText());
  return ReadWith(*reader_, index);
}

std::vector<TTextMatch> TDocumentText::FindAll(const std::string& query) {
  FollowVersion();
  std::vector<TTextMatch> all;
  const TSearchQuery search(query);
  if (!session_.DocOpen() || search.Empty()) return all;
  for (int index = 0; index < int(session_.Document().File.PageCount); ++index) {
    if (auto text = Page(index)) {
      auto matches = FindMatches(text->page, text->search, search, index);
      all.insert(all.end(), std::make_move_iterator(matches.begin()), std::make_move_iterator(matches.end()));
    }
  }
  return all;
}

void TDocumentText::StartSearch(const std::string& query, int fromPage) {
  FollowVersion();
  // The stop flag is reached through search_, so the old search has to end before search_ is
  // replaced; assigning to a thread that is still joinable would end the program.
  StopSearch();
  auto state = std::make_shared<TSearchState>();
  TSearchQuery search(query);
  if (!session_.DocOpen() || search.Empty()) {
    // Nothing to search counts as finished at once, so a caller polling Progress does not wait.
    state->finished = true;
    search_ = state;
    return;
  }
  state->pageCount = int(session_.Document().File.PageCount);
  state->matches.resize(std::size_t(state->pageCount));
  search_ = state;
  // The copy of the document is made here, on the document's thread.
  auto reader = std::make_unique<TTextReader>(session_.Document(), FontText());
  thread_ = std::thread(&TDocumentText::Search, this, std::move(reader), std::move(search), fromPage, state);
}

void TDocumentText::StopSearch() {
  // The thread looks at the flag between pages, so the join can last as long as the page in hand
  // takes. The state is kept, and matches found until then can still be read.
  if (search_) search_->stop = true;
  if (thread_.joinable()) thread_.join();
}

void TDocumentText::Search(std::unique_ptr<TTextReader> reader, TSearchQuery query, int fromPage,
                           std::shared_ptr<TSearchState> state) {
  const int count = state->pageCount;
  const int start = fromPage >= 0 && fromPage < count ? fromPage : 0;
  // Invariant: the pages start .. start + done - 1 (round the end) are searched.
  for (int done = 0; done < count && !state->stop; ++done) {
    // With 5 pages and a start at page 3 the order is 3, 4, 0, 1, 2.
    const int index = (start + done) % count;
    if (auto text = ReadWith(*reader, index)) {
      auto matches = FindMatches(text->page, text->search, query, index);
      std::lock_guard<std::mutex> lock(state->mutex);
      state->matches[std::size_t(index)] = std::move(matches);
    }
    // A page that cannot be read counts as done too, with its list of matches left empty.
    state->pagesDone = done + 1;
  }
  state->finished = true;
}

TSearchProgress TDocumentText::Progress() const {
  TSearchProgress progress;
  if (!search_) return progress;
  progress.pagesDone = search_->pagesDone;
  progress.pageCount = search_->pageCount;
  progress.finished = search_->finished;
  std::lock_guard<std::mutex> lock(search_->mutex);
  for (const auto& page : search_->matches) progress.matches += page.size();
  return progress;
}

std::vector<TTextMatch> TDocumentText::Matches() const {
  std::vector<TTextMatch> all;
  if (!search_) return all;
  std::lock_guard<std::mutex> lock(search_->mutex);
  for (const auto& page : search_->matches) all.insert(all.end(), page.begin(), page.end());
  return all;
}

}  // namespace zerevuviv
