// --output: every selected page as the page view shows it, one PNG each.
#pragma once

#include <optional>
#include <string>

#include "ParallelPages.h"
#include "session/DocumentSession.h"

namespace zerevuviv {

// The file name for the page at `position` (from 1): "%d" or "%01d" ..
// "%09d" becomes the number, "%%" a percent sign. Nothing when the pattern
// holds any other "%" form.
std::optional<std::string> ExpandOutputPattern(const std::string& pattern, int position);
// true when the pattern numbers its files.
bool PatternHasNumber(const std::string& pattern);

// Renders every page that passes the page selection; 0 when all were
// written, 1 when something failed (reported). With more than one thread
// and the route of the session's messages, the pages are drawn on that many
// threads, writing the same files and saying the same as one thread.
int RenderSelectedPages(TDocumentSession& session, const std::string& pattern, bool frame, int threads = 1,
                        const TMessageRoute* route = nullptr);

}  // namespace zerevuviv
