// Finding words in a long document as the viewer's find bar does: the first
// search reads the text of every page (the text models are then kept), each
// later one only searches them. Prints the time of the first search, the
// median of the later ones, and for each word the number of places and the
// pages they are on.
//
//   bench_FindInBook BOOK.dvi WORD... [--runs N]
//
// The fonts come from the default PK tree beside the programs (bin/PIXEL,
// or CCPKPATH); bench/find-in-book compares the counts with grep.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/HeadlessPlatform.h"
#include "platform/TexFontFinder.h"
#include "session/DocumentSession.h"
#include "session/DocumentText.h"

#include "Stopwatch.h"
#include "ViewerSettings.h"

using namespace zerevuviv;

namespace {

using bench::Clock;
using bench::Median;
using bench::Milliseconds;

void PrintPlaces(const std::string& word, const std::vector<TTextMatch>& matches) {
  std::set<int> pages;
  for (const TTextMatch& match : matches) pages.insert(match.page);
  std::printf("%s: %zu places on %zu pages:", word.c_str(), matches.size(), pages.size());
  for (int page : pages) std::printf(" %d", page);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words;
  int runs = 7;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else
      words.push_back(argv[i]);
  }
  if (argc < 3 || words.empty()) {
    std::fprintf(stderr, "usage: %s DOCUMENT.dvi WORD... [--runs N]\n", argv[0]);
    return 2;
  }
  THeadlessPlatform platform;
  TViewerOptions options;
  if (!bench::ReadViewerSettings(options)) return 2;
  TDocumentSession session(platform, options, bench::BinIdentity());
  session.Document().Settings.TexFonts = &KpathseaFonts();
  if (session.LoadDocument(argv[1]) != 0) return 1;

  TDocumentText text(session);
  auto start = Clock::now();
  const std::vector<TTextMatch> first = text.FindAll(words[0]);
  const double firstSearch = Milliseconds(start);
  PrintPlaces(words[0], first);

  std::vector<double> later;
  for (int run = 0; run < runs; ++run) {
    for (const std::string& word : words) {
      start = Clock::now();
      const std::vector<TTextMatch> matches = text.FindAll(word);
      later.push_back(Milliseconds(start));
      if (run == 0 && &word != &words[0]) PrintPlaces(word, matches);
    }
  }
  std::printf("document %s: %d pages\n", argv[1], int(session.Document().File.PageCount));
  std::printf("  %-40s %9.3f ms\n", "first search (reads every page's text)", firstSearch);
  std::printf("  %-40s %9.3f ms (median of %zu)\n", "each later search", Median(later), later.size());
  return 0;
}
