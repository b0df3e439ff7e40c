// One document opened by zerevuviv-render exactly as the page view opens it.
#pragma once

#include <string>

#include "dvi/DviDocument.h"
#include "messages/Messenger.h"
#include "options/ViewerOptions.h"
#include "platform/HeadlessPlatform.h"

namespace zerevuviv {

class TDocumentSession {
 public:
  TDocumentSession(THeadlessPlatform& platform, TViewerOptions& options, const std::string& programPath)
      : messenger_(platform, options), document_(options, messenger_, programPath) {}

  // The page view's opening sequence; 0 on success, 1 when it failed (reported).
  int Load(const std::string& fileName);

  // Interprets page `index` (from 0) into the display list; 0 on success,
  // 1 when it failed (reported). An index outside the document is reported too.
  int ShowPage(int index);

  TDviDocument& Document() { return document_; }
  TMessenger& Messenger() { return messenger_; }

 private:
  TMessenger messenger_;
  TDviDocument document_;
};

}  // namespace zerevuviv
