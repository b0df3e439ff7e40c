// The Print command: the print dialog loop with its printout and preview.
#include "frame/CommandHandler.h"
#include "frame/Commands.h"
#include "frame/MainWindow.h"
#include "print/PrintCommand.h"
#include "view/PageView.h"

namespace zerevuviv {

void TCommandHandler::Print() {
  TPageView& view = View();
  TPrintCommand(view.Session(), view.Printer(), &window_).Run();
}

}  // namespace zerevuviv
