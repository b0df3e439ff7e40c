/*
 * Writes the selected pages to PNG files whose names come from a pattern. All checks come before
 * any drawing: the pattern must be valid, it must contain a number if more than one page is
 * selected, and no resulting name may be the document or one of its PK files. The pages are then
 * either handed to the parallel renderer or drawn and written here one after another, stopping at
 * the first failure. Files already written by then are kept.
 */
#include "PageImages.h"

#include <cstdio>
#include <vector>

#include <sys/stat.h>

#include "base/DocumentError.h"
#include "platform/PngImage.h"
#include "platform/PrintableText.h"


namespace zerevuviv {

namespace {

// Length of the number conversion at pattern[at] ("%d", "%0Nd"), 0 if none;
// `width` receives N (0 for "%d").
std::size_t NumberConversion(const std::string& pattern, std::size_t at, int& width) {
  if (pattern.compare(at, 2, "%d") == 0) {
    width = 0;
    return 2;
  }
  // Exactly one width digit from 1 to 9 is accepted: "%03d" gives width 3 and length 4, while
  // "%3d", "%00d" and "%012d" give 0.
  if (at + 3 < pattern.size() && pattern[at + 1] == '0' && pattern[at + 2] >= '1' && pattern[at + 2] <= '9' &&
      pattern[at + 3] == 'd') {
    width = pattern[at + 2] - '0';
    return 4;
  }
  return 0;
}

bool SameFile(const struct stat& a, const std::string& path) {
  struct stat b;
  // Device and inode together identify a file, so another path, a symbolic link or a hard link to
  // it is recognised too. A path that cannot be examined counts as a different file.
  return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Why the page file `name` must not be written: it is the document (under
// any name) or a PK file the document reads. Nothing when it may be written
// (what is no regular file is refused when the page is written).
std::optional<TMessage> OutputRefusal(const TDviDocument& document, const std::string& name) {
  struct stat output;
  if (::stat(name.c_str(), &output) != 0) return std::nullopt;  // a new file
  const std::string shown = PrintableText(name);
  if (SameFile(output, document.File.FileName))
    return FormatPair("输出文件\"%s\"就是文档本身, 不予写入", "The output \"%s\" is the document itself: not written",
                      shown.c_str());
  for (const std::string& pk : document.Fonts.PkPaths) {
    // Fonts without a file have an empty path and are skipped.
    if (!pk.empty() && SameFile(output, pk))
      return FormatPair("输出文件\"%s\"是文档读入的字库文件, 不予写入",
                        "The output \"%s\" is a font file the document reads: not written", shown.c_str());
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ExpandOutputPattern(const std::string& pattern, int position) {
  std::string name;
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] != '%') {
      name += pattern[i++];
      continue;
    }
    // Tested before the number, so "%%d" becomes the text "%d" and not a percent sign followed by
    // a page number.
    if (pattern.compare(i, 2, "%%") == 0) {
      name += '%';
      i += 2;
      continue;
    }
    int width = 0;
    const std::size_t length = NumberConversion(pattern, i, width);
    if (length == 0) return std::nullopt;
    char number[24];
    // The width is only a minimum: with width 3, position 7 gives "007" and 1234 stays "1234".
    // Width 0 adds no padding. At most 11 characters are needed for an int, so the buffer is large
    // enough.
    std::snprintf(number, sizeof number, "%0*d", width, position);
    name += number;
    i += length;
  }
  return name;
}

bool PatternHasNumber(const std::string& pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (pattern.compare(i, 2, "%%") == 0) {
      // Together with the loop's own step this passes both percent signs; otherwise the second one
      // in "%%d" would be taken for the start of a number.
      ++i;
      continue;
    }
    int width = 0;
    if (NumberConversion(pattern, i, width) > 0) return true;
  }
  return false;
}

int RenderSelectedPages(TDocumentSession& session, const std::string& pattern, bool frame, int threads,
                        const TMessageRoute* route) {
  TMessenger& messenger = session.Messenger();
  // Position 1 is only a trial. Whether a pattern is valid does not depend on the position, so the
  // later expansions can be dereferenced without a check.
  if (!ExpandOutputPattern(pattern, 1)) {
    messenger.ShowError(FormatPair("非法输出文件名 \"%s\" (只能含有 %%d 或 %%0Nd)",
                                   "Invalid output name \"%s\" (only %%d or %%0Nd may stand in it)", pattern.c_str()));
    return 1;
  }
  // The inner call finds the first selected page and the outer one the second. When nothing is
  // selected, the inner call returns a negative value and no number is demanded.
  if (session.NextSelectedPage(session.NextSelectedPage(-1)) >= 0 && !PatternHasNumber(pattern)) {
    // Every page would overwrite the one before.
    messenger.ShowError(FormatPair("输出文件名 \"%s\" 中缺少页号 %%d", "The output name \"%s\" needs a %%d for the page number",
                                   pattern.c_str()));
    return 1;
  }
  // Every name is checked before the first page is written: nothing the
  // document reads is ever overwritten, not even in part.
  for (int i = session.NextSelectedPage(-1); i >= 0; i = session.NextSelectedPage(i)) {
    // Names use the page's place in the whole document, counted from 1, not its place in the
    // selection: selecting only index 4 with "p%d.png" gives p5.png.
    if (const std::optional<TMessage> refusal = OutputRefusal(session.Document(), *ExpandOutputPattern(pattern, i + 1))) {
      messenger.ShowError(*refusal);
      return 1;
    }
  }
  TImageRequest request;
  request.printMode = frame ? TPrintMode::Screen : TPrintMode::Print;
  // Parallel drawing needs the route to keep each page's messages in order; without one the pages
  // are drawn here, however many threads were asked for.
  if (threads > 1 && route != nullptr) {
    std::vector<TPageOutput> pages;
    for (int i = session.NextSelectedPage(-1); i >= 0; i = session.NextSelectedPage(i))
      pages.push_back(TPageOutput{i, *ExpandOutputPattern(pattern, i + 1)});
    return RenderPagesInParallel(session, *route, pages, request, threads);
  }
  for (int i = session.NextSelectedPage(-1); i >= 0; i = session.NextSelectedPage(i)) {
    const TPageEntry page = session.Document().File.Pages[std::size_t(i)];
    messenger.ShowProgress(FormatPair("绘制第%ld页", "Rendering page %ld", long(page.count0)));
    if (session.GoToPage(i) != 0) return 1;
    std::unique_ptr<TMemoryDevice> image = session.RenderPicture(request);
    if (!image) return 1;
    const std::string name = *ExpandOutputPattern(pattern, i + 1);
    std::string error;
    bool written = false;
    // Running out of memory while writing is reported as such and ends the run, like any other
    // write failure.
    try {
      written = WritePng(*image, name, error);
    } catch (const std::bad_alloc&) {
      messenger.ShowError(MemoryError);
      return 1;
    }
    if (!written) {
      messenger.ShowError(FormatPair("写文件\"%s\"失败: %s", "Cannot write \"%s\": %s", name.c_str(), error.c_str()));
      return 1;
    }
  }
  return 0;
}

}  // namespace zerevuviv
