// The commands that open dialogs. Each handler shows its dialog with the page
// view as parent, then hands what the user chose to the core: the options
// record, the session's page and zoom operations, the TrueType assignments.
#include "base/Messenger.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/DialogText.h"
#include "dialogs/InputDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/PageDialog.h"
#include "dialogs/TrueTypeDialog.h"
#include "frame/CommandHandler.h"
#include "frame/Commands.h"
#include "frame/MainWindow.h"
#include "options/OptionsFile.h"
#include "options/OptionsStruct.h"
#include "options/UserFiles.h"
#include "session/PageNavigation.h"
#include "view/PageView.h"

namespace zerevuviv {

namespace {

// An error of a dialog's input: the error caption and the information icon.
void ShowDialogError(TMainWindow& window, const TMessage& message) {
  const bool chinese = window.Chinese();
  window.Platform().MessageBox(message.Text(chinese), ErrorCaption.Text(chinese), TBoxIcon::Information,
                               TBoxButtons::Ok);
}

}  // namespace

void TCommandHandler::Options() {
  TViewerOptions& options = window_.Options();
  TOptionsStruct record = MakeOptionsStruct(options);
  // An invalid value changes nothing and is reported; the dialog then comes
  // back with what was typed, so that one slip costs no retyping of paths.
  for (;;) {
    {
      TOptionsDialog dialog(&View(), record, window_.Chinese());
      if (dialog.exec() != QDialog::Accepted) return;
    }
    const std::optional<TMessage> message = CheckOptionsStruct(record);
    if (!message) break;
    ShowDialogError(window_, *message);
  }
  const TOptionsChange change = ApplyOptionsStruct(record, options);
  if (change.gamma) View().GammaChanged();
  if (change.resolution) View().ResolutionChanged();
  if (record.save != 0) {
    // Beside the program, or the user's own file where the user may not write there.
    const std::string path =
        SavePathFor(OptionsFilePathOf(View().Session().Document().Settings.programPath), UserOptionsFilePath());
    const int result = SaveOptionsFile(options, path);
    const TMessage said = result == OptionsFileLocked ? LockedFileMessage(path) : OptionsSaveMessage(result == 0, path);
    window_.Platform().MessageBox(said.Text(window_.Chinese()), std::string(), TBoxIcon::Information,
                                  TBoxButtons::Ok);
  }
}

void TCommandHandler::TrueTypeFonts() {
  if (TTFontDialog::AssignTrueTypeFonts(&View(), window_.Platform(), View().TrueTypeFonts(), window_.Chinese())) {
    View().TrueTypeFontsChanged();
  }
}

void TCommandHandler::About() { TAboutDialog::Run(&View()); }

void TCommandHandler::ChangeZoom() {
  const bool chinese = window_.Chinese();
  std::string buffer = ZoomText(View().Zoom());
  {
    TInputDialog dialog(&View(), DialogText(chinese, "设置缩小因子", "Set zoom"),
                        DialogText(chinese, "请输入缩小因子", "Enter zoom factor"), buffer);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  const TZoomRequest request = ReadZoomText(buffer);
  if (request.error) {
    ShowDialogError(window_, *request.error);
  } else {
    View().Session().ChooseZoom(request.zoom);
  }
}

void TCommandHandler::SelectPage() {
  TDocumentSession& session = View().Session();
  TPageStruct record = MakePageStruct(session.Document(), session.PageIndex(), window_.Chinese());
  {
    TPageDialog dialog(&View(), record, window_.Chinese());
    if (dialog.exec() != QDialog::Accepted) return;
  }
  const int page = SelectedPage(session.Document(), record);
  if (page < 0) {
    ShowDialogError(window_, InvalidPageSelection);
    return;
  }
  session.JumpToPage(page);
}

void TCommandHandler::EnterPageNumber() {
  const bool chinese = window_.Chinese();
  TDocumentSession& session = View().Session();
  std::string buffer = PageNumberText(session.Document(), session.PageIndex());
  {
    TInputDialog dialog(&View(), DialogText(chinese, "输入页号", "Enter page number"),
                        DialogText(chinese, "请输入页号", "Please enter a page number"), buffer);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  session.JumpToPage(FindPageNumber(session.Document(), session.PageIndex(), buffer));
}

}  // namespace zerevuviv
