/*
 * Ends a failed operation by closing the document, showing any message and throwing, so it never
 * returns.
 */
#include "dvi/DocumentError.h"

namespace zerevuviv {

const TMessage MemoryError("内存申请错", "Memory allocation error");

void DocumentError(TDviDocument& document, const TMessage& message) {
  CloseDocument(document);
  if (!message.Empty()) document.messenger.ShowError(message);
  throw TDocumentFailure{};
}

}  // namespace zerevuviv
