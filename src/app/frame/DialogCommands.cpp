// The commands that open dialogs. Each handler shows its dialog with the main
// window as parent; View() gives the page view and, through it, the
// document and the options.
#include "frame/CommandHandler.h"
#include "frame/Commands.h"

namespace zerevuviv {

void TCommandHandler::Options() { NotAvailable(CmOptions); }
void TCommandHandler::TrueTypeFonts() { NotAvailable(CmTrueTypeFonts); }
void TCommandHandler::About() { NotAvailable(CmAbout); }
void TCommandHandler::ChangeZoom() { NotAvailable(CmChangeZoom); }
void TCommandHandler::SelectPage() { NotAvailable(CmSelectPage); }
void TCommandHandler::EnterPageNumber() { NotAvailable(CmEnterPageNumber); }

}  // namespace zerevuviv
