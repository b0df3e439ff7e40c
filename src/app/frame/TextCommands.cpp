// Copying the selected text and finding text: the find bar and its search
// are the frame's, the selection is the page view's.
#include "frame/CommandHandler.h"
#include "frame/MainWindow.h"
#include "text/TextFind.h"
#include "view/PageView.h"

namespace zerevuviv {

void TCommandHandler::Copy() { View().CopySelection(); }
void TCommandHandler::Find() { window_.Finder().Open(); }
void TCommandHandler::FindNext() { window_.Finder().Next(); }
void TCommandHandler::FindPrevious() { window_.Finder().Previous(); }

}  // namespace zerevuviv
