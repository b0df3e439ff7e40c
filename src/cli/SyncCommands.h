// zerevuviv-render's searches between the page and the source and along
// links: --synctex-view, --synctex-edit and --links, each printing JSON.
#pragma once

#include <cstdio>
#include <string>

#include "session/DocumentSession.h"

namespace zerevuviv {

// Each returns 0, or 1 after saying why on the session's messenger.
int PrintSourcePlaces(TDocumentSession& session, const std::string& request, std::FILE* out);
int PrintSourceOfPoint(TDocumentSession& session, const std::string& request, std::FILE* out);
int PrintPageLinks(TDocumentSession& session, int page, std::FILE* out);

}  // namespace zerevuviv
