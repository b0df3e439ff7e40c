// Find as you type: each change of the find bar's text starts a search of
// every page from the page shown on, on the document text's search thread;
// a timer follows it, turns to the first match as soon as it is known,
// marks every match of the page shown (the current one more strongly) and
// says "match 3 of 12" in the status bar. Next and previous go round the
// matches of the pages the page selection shows.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <string>
#include <vector>

#include "text/TextSearch.h"

namespace zerevuviv {

class TFindBar;
class TMainWindow;

class TTextFind : public QObject {
  Q_OBJECT

 public:
  static constexpr int PollMs = 30;

  TTextFind(TMainWindow& window, TFindBar& bar);

  void Open();
  void Close();
  void Next() { Step(+1); }
  void Previous() { Step(-1); }

  // The matches known so far and the current one (-1: none yet).
  const std::vector<TTextMatch>& Matches() const { return matches_; }
  int Current() const { return current_; }
  bool Searching() const { return polling_.isActive(); }

 private:
  void Start(const QString& text);
  void Poll();
  void Step(int direction);
  void Show(int index);
  void MarkShownPage();
  void DocumentChanged();
  void SayStatus(bool finished, int pagesDone, int pageCount);
  int FirstFromStart(int pagesDone, int pageCount, bool finished) const;

  TMainWindow& window_;
  TFindBar& bar_;
  QTimer polling_;
  std::string query_;
  int startPage_ = 0;
  std::uint64_t version_ = 0;
  std::vector<TTextMatch> matches_;
  int current_ = -1;
};

}  // namespace zerevuviv
