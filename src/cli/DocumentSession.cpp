#include "DocumentSession.h"

#include "dvi/DocumentOpening.h"

namespace zerevuviv {

int TDocumentSession::Load(const std::string& fileName) {
  if (OpenDocument(document_, fileName) != 0) return 1;
  if (ParsePageList(document_, document_.options.PageList) != 0) return 1;
  return 0;
}

}  // namespace zerevuviv
