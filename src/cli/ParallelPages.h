// zerevuviv-render -j N: the selected pages drawn on N threads, each with a
// display list, renderer, bands and image of its own over the document's
// glyphs, which they share read-only (scaled images are published once).
//
// The calling thread reads the pages in order, a few ahead of the threads,
// and writes the files in page order. What is said about a page (its
// progress text, a failure to read it, the renderer's warnings, a failure
// to write it) is kept until the pages before it are written, so the files
// and messages are those of a page-by-page run, failures included: the run
// ends at the first page that cannot be read, drawn or written, after every
// page before it has been written.
#pragma once

#include <string>
#include <vector>

#include "MessageLog.h"
#include "render/PageRenderer.h"
#include "session/DocumentSession.h"

namespace zerevuviv {

struct TPageOutput {
  int index = 0;         // page index from 0
  std::string fileName;  // the PNG file to write
};

// Where the calling thread's messages go: `relay` is the session's platform,
// passing on to `platform` except while a page is read ahead of its turn.
struct TMessageRoute {
  TPlatformRelay& relay;
  TPlatform& platform;
  TBoxAnswer answer;  // what `platform` answers every question
};

// 0 when every page was written, 1 after a failure (reported).
int RenderPagesInParallel(TDocumentSession& session, const TMessageRoute& route, const std::vector<TPageOutput>& pages,
                          const TImageRequest& request, int threads);

}  // namespace zerevuviv
