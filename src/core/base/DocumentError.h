// The failure path of every document and font operation: DocumentError
// closes the document, shows the message and leaves the running operation,
// whose entry (RunDocumentOperation) then returns 1.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <stdexcept>
#include <utility>

#include "base/ByteReader.h"
#include "messages/Message.h"

namespace zerevuviv {

struct TDocumentFailure {};

extern const TMessage MemoryError;  // "内存申请错" / "Memory allocation error"

// A font, picture or map file far larger than any real one of its kind,
// refused before it is read.
TMessage FileTooLargeMessage(const std::string& path, std::int64_t size, std::int64_t limit);

// What a failing operation ends: the open document, which closes itself and
// then shows the message (none when it is empty: it has been told already).
class TFailurePath {
 public:
  virtual void CloseAndShow(const TMessage& message) = 0;

 protected:
  ~TFailurePath() = default;
};

[[noreturn]] void DocumentError(TFailurePath& document, const TMessage& message);

// Runs one document operation: 0 when it completes, 1 when it failed (the
// failure has been reported and the document closed). A read past the end of
// a file and an exhausted memory become DocumentError here.
template <class Body>
int RunDocumentOperation(TFailurePath& document, Body&& body) {
  try {
    try {
      std::forward<Body>(body)();
    } catch (const TEndOfData& end) {
      DocumentError(document, end.message);
    } catch (const std::bad_alloc&) {
      DocumentError(document, MemoryError);
    } catch (const std::length_error&) {
      DocumentError(document, MemoryError);
    }
  } catch (const TDocumentFailure&) {
    return 1;
  }
  return 0;
}

}  // namespace zerevuviv
