/*
 * Builds the size-refusal message and turns a failure into an exception that carries no data,
 * because the text is shown before the throw.
 */
#include "base/DocumentError.h"

namespace zerevuviv {

const TMessage MemoryError("内存申请错", "Memory allocation error");

TMessage FileTooLargeMessage(const std::string& path, std::int64_t size, std::int64_t limit) {
  // The casts match %lld whatever type std::int64_t is.
  return FormatPair("文件\"%s\"太大(%lld字节, 此类文件最多%lld字节), 不予读入",
                    "\"%s\" is too large (%lld bytes; a file of its kind has at most %lld): not read", path.c_str(),
                    static_cast<long long>(size), static_cast<long long>(limit));
}

void DocumentError(TFailurePath& document, const TMessage& message) {
  document.CloseAndShow(message);
  throw TDocumentFailure{};
}

}  // namespace zerevuviv
