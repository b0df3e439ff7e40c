// The one place where every command arrives: from the menus and buttons of
// either language (N or N + 10000) and from the keys (N). Each command has a
// row in the command table (CommandHandler.cpp) naming its handler and
// whether it needs an open document; a command without a row has no handler
// and is always disabled (Help).
//
// The handlers that open dialogs live in DialogCommands.cpp, printing in
// PrintCommands.cpp, finding and copying text in TextCommands.cpp; the rest
// here.
#pragma once

namespace zerevuviv {

class TMainWindow;
class TPageView;

class TCommandHandler {
 public:
  explicit TCommandHandler(TMainWindow& window) : window_(window) {}

  // Enabled: a handler exists and, for the document commands, a document
  // is open.
  bool IsEnabled(int number) const;
  bool HasHandler(int number) const;
  // Runs the command if it is enabled; a disabled one does nothing, as a
  // grey menu item or button cannot be chosen.
  void Execute(int number);

 private:
  struct TEntry {
    void (TCommandHandler::*run)();
    bool needsDocument;
  };
  static const TEntry* Find(int number);

  TPageView& View();

  // CommandHandler.cpp
  void Open();
  void Close();
  void Quit();
  void ZoomOut();
  void ZoomIn();
  void FitToWindow();
  void FitWidth();
  void FitPage();
  void ZoomOneTo(int k);
  template <int K>
  void ZoomOneTo() { ZoomOneTo(K); }
  void PreviousPage();
  void NextPage();
  void FirstPage();
  void LastPage();
  void Back();
  void Forward();
  void ViewportLeft();
  void ViewportRight();
  void ViewportUp();
  void ViewportDown();
  void TopLeft();
  void BottomRight();

  // DialogCommands.cpp
  void Options();
  void TrueTypeFonts();
  void About();
  void ChangeZoom();
  void SelectPage();
  void EnterPageNumber();

  // PrintCommands.cpp
  void Print();

  // TextCommands.cpp
  void Copy();
  void Find();
  void FindNext();
  void FindPrevious();

  TMainWindow& window_;
};

}  // namespace zerevuviv
