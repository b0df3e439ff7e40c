// The Print command: the print dialog loop with its printout and preview.
#include "frame/CommandHandler.h"
#include "frame/Commands.h"

namespace zerevuviv {

void TCommandHandler::Print() { NotAvailable(CmPrint); }

}  // namespace zerevuviv
