#include "base/DocumentError.h"

namespace zerevuviv {

const TMessage MemoryError("内存申请错", "Memory allocation error");

void DocumentError(TFailurePath& document, const TMessage& message) {
  document.CloseAndShow(message);
  throw TDocumentFailure{};
}

}  // namespace zerevuviv
