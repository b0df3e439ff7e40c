// The text of a session's document for find, copy and --text: each page's
// text model made once per document version and kept, and the search over
// all pages, which runs on a thread of its own (the window's thread only
// starts it and asks how far it has come).
//
// How a window drives it: ShownPage() for the selection and the
// highlights of the page shown; StartSearch() on every change of the find
// text, then Progress() and Matches() until Progress().finished. A new
// version of the document (reload, close) drops everything and stops the
// search at the next call.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "session/DocumentSession.h"
#include "text/FontText.h"
#include "text/TextPage.h"
#include "text/TextReader.h"
#include "text/TextSearch.h"

namespace zerevuviv {

struct TPageText {
  TTextPage page;
  TSearchText search;
};

struct TSearchProgress {
  int pagesDone = 0, pageCount = 0;
  std::size_t matches = 0;
  bool finished = true;
};

class TDocumentText {
 public:
  explicit TDocumentText(TDocumentSession& session);
  ~TDocumentText();
  TDocumentText(const TDocumentText&) = delete;
  TDocumentText& operator=(const TDocumentText&) = delete;

  // The text of the page shown, from its display list; null while no page
  // is ready.
  std::shared_ptr<const TPageText> ShownPage();
  // The text of page `index`, read on the calling thread when it is not
  // known yet; null when it cannot be read.
  std::shared_ptr<const TPageText> Page(int index);

  // Every match of `query` in page order, read on the calling thread.
  std::vector<TTextMatch> FindAll(const std::string& query);

  // Starts finding `query` on every page, from page `fromPage` on and round
  // to it, on the search thread; a search still running is stopped first.
  void StartSearch(const std::string& query, int fromPage);
  void StopSearch();
  TSearchProgress Progress() const;
  // The matches found so far, in page order.
  std::vector<TTextMatch> Matches() const;

 private:
  struct TSearchState {
    std::atomic<bool> stop{false};
    std::atomic<int> pagesDone{0};
    std::atomic<bool> finished{false};
    int pageCount = 0;
    mutable std::mutex mutex;               // guards matches
    std::vector<std::vector<TTextMatch>> matches;  // by page
  };

  void FollowVersion();
  std::shared_ptr<const TDocumentFontText> FontText();
  std::shared_ptr<const TPageText> Known(int index) const;
  void Keep(int index, std::shared_ptr<const TPageText> text);
  std::shared_ptr<const TPageText> ReadWith(TTextReader& reader, int index);
  void Search(std::unique_ptr<TTextReader> reader, TSearchQuery query, int fromPage,
              std::shared_ptr<TSearchState> state);

  TDocumentSession& session_;
  std::uint64_t version_ = 0;
  std::shared_ptr<const TDocumentFontText> fontText_;
  mutable std::mutex pagesMutex_;                    // guards pages_ (the search thread fills it)
  std::vector<std::shared_ptr<const TPageText>> pages_;
  std::unique_ptr<TTextReader> reader_;              // the calling thread's
  std::shared_ptr<TSearchState> search_;
  std::thread thread_;
};

}  // namespace zerevuviv
