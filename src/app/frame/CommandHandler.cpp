/*
 * Turns a command number into a call of a member function. One static table, keyed by English
 * number, gives each command its handler and says whether it needs a document. The enabling check
 * joins that row with the view's current state, and execution goes through the same check, so a
 * greyed command and a refused one always agree. The handlers defined here only forward to the
 * page view, its session or the window.
 */
#include "frame/CommandHandler.h"

#include <map>

#include "frame/Commands.h"
#include "frame/MainWindow.h"
#include "view/PageView.h"

namespace zerevuviv {

// The pointer stays good for the rest of the run, because it points into a static map that is
// never changed after it is built. Null means the number has no row, and callers must check for
// it.
const TCommandHandler::TEntry* TCommandHandler::Find(int number) {
  using H = TCommandHandler;
  // A handler in the table takes no arguments, so the zoom rows bind theirs at compile time:
  // CmZoom1 + 2 is 137 and runs ZoomOneTo<3>.
  static const std::map<int, TEntry> table = {
      {CmOpen, {&H::Open, false}},
      {CmClose, {&H::Close, true}},
      {CmPrint, {&H::Print, true}},
      {CmOptions, {&H::Options, false}},
      {CmTrueTypeFonts, {&H::TrueTypeFonts, false}},
      {CmQuit, {&H::Quit, false}},
      // CmHelp has no handler: it is always grey.
      {CmAbout, {&H::About, false}},
      {CmZoomOut, {&H::ZoomOut, true}},
      {CmZoomIn, {&H::ZoomIn, true}},
      {CmFitToWindow, {&H::FitToWindow, true}},
      {CmChangeZoom, {&H::ChangeZoom, true}},
      {CmFitWidth, {&H::FitWidth, true}},
      {CmFitPage, {&H::FitPage, true}},
      {CmZoom1 + 0, {&H::ZoomOneTo<1>, true}},
      {CmZoom1 + 1, {&H::ZoomOneTo<2>, true}},
      {CmZoom1 + 2, {&H::ZoomOneTo<3>, true}},
      {CmZoom1 + 3, {&H::ZoomOneTo<4>, true}},
      {CmZoom1 + 4, {&H::ZoomOneTo<5>, true}},
      {CmZoom1 + 5, {&H::ZoomOneTo<6>, true}},
      {CmZoom1 + 6, {&H::ZoomOneTo<7>, true}},
      {CmZoom1 + 7, {&H::ZoomOneTo<8>, true}},
      {CmZoom1 + 8, {&H::ZoomOneTo<9>, true}},
      {CmPreviousPage, {&H::PreviousPage, true}},
      {CmNextPage, {&H::NextPage, true}},
      {CmSelectPage, {&H::SelectPage, true}},
      {CmEnterPageNumber, {&H::EnterPageNumber, true}},
      {CmFirstPage, {&H::FirstPage, true}},
      {CmLastPage, {&H::LastPage, true}},
      {CmBack, {&H::Back, true}},
      {CmForward, {&H::Forward, true}},
      {CmViewportLeft, {&H::ViewportLeft, true}},
      {CmViewportRight, {&H::ViewportRight, true}},
      {CmViewportUp, {&H::ViewportUp, true}},
      {CmViewportDown, {&H::ViewportDown, true}},
      {CmTopLeft, {&H::TopLeft, true}},
      {CmBottomRight, {&H::BottomRight, true}},
      {CmCopy, {&H::Copy, true}},
      {CmFind, {&H::Find, true}},
      {CmFindNext, {&H::FindNext, true}},
      {CmFindPrevious, {&H::FindPrevious, true}},
  };
  // The offset is removed once: 10131 and 131 both find the row of 131, while 20131 becomes 10131
  // and finds none.
  const auto found = table.find(EnglishNumber(number));
  return found == table.end() ? nullptr : &found->second;
}

bool TCommandHandler::HasHandler(int number) const { return Find(number) != nullptr; }

bool TCommandHandler::IsEnabled(int number) const {
  const TEntry* entry = Find(number);
  if (!entry) return false;
  // Close also ends the wait for a good version after a failed reload.
  if (EnglishNumber(number) == CmClose && window_.View().Session().AwaitingGoodVersion()) return true;
  return !entry->needsDocument || window_.View().HasDocument();
}

// Checked again here because a key can arrive without any menu or button having been greyed first.
// Passing the check also proves that the row exists, so the second lookup is dereferenced without
// a null test.
void TCommandHandler::Execute(int number) {
  if (!IsEnabled(number)) return;
  (this->*Find(number)->run)();
}

TPageView& TCommandHandler::View() { return window_.View(); }

void TCommandHandler::Open() { View().OpenWithDialog(); }
void TCommandHandler::Close() { View().UnloadDocument(); }
// The window may still be open afterwards, since its close event can be refused by the view.
void TCommandHandler::Quit() { window_.Quit(); }

void TCommandHandler::ZoomOut() { View().Session().ZoomOut(); }
void TCommandHandler::ZoomIn() { View().Session().ZoomIn(); }
void TCommandHandler::FitToWindow() { View().Session().FitToWindow(); }
void TCommandHandler::ZoomOneTo(int k) { View().Session().ZoomOneTo(k); }
void TCommandHandler::FitWidth() { View().Session().SetFitMode(TFitMode::Width); }
void TCommandHandler::FitPage() { View().Session().SetFitMode(TFitMode::Page); }

void TCommandHandler::PreviousPage() { View().Session().PreviousPage(); }
void TCommandHandler::NextPage() { View().Session().NextPage(); }
void TCommandHandler::FirstPage() { View().Session().FirstPage(); }
void TCommandHandler::LastPage() { View().Session().LastPage(); }
void TCommandHandler::Back() { View().Session().GoBack(); }
void TCommandHandler::Forward() { View().Session().GoForward(); }

// The viewport handlers pass the English constant, so the view never sees a number with the
// Chinese offset.
void TCommandHandler::ViewportLeft() { View().MoveViewport(CmViewportLeft); }
void TCommandHandler::ViewportRight() { View().MoveViewport(CmViewportRight); }
void TCommandHandler::ViewportUp() { View().MoveViewport(CmViewportUp); }
void TCommandHandler::ViewportDown() { View().MoveViewport(CmViewportDown); }
void TCommandHandler::TopLeft() { View().MoveViewport(CmTopLeft); }
void TCommandHandler::BottomRight() { View().MoveViewport(CmBottomRight); }

}  // namespace zerevuviv
