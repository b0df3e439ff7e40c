// The frame: the menu bar of the chosen language (Help at the right end),
// the control bar at the top, the status bar with the hints at the bottom,
// the page view as its one client, and the accelerator keys. Every menu item,
// button and key goes to the one command handler.
#pragma once

#include <QMainWindow>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/CommandHandler.h"
#include "editor/ForwardSearch.h"
#include "options/ViewerOptions.h"
#include "platform/QtPlatform.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace zerevuviv {

class TFindBar;
class TPageView;
class TTextFind;

class TMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `options` are parsed already; they fix the language for the whole run.
  // `programPath` is the identity path the derived names come from.
  TMainWindow(TViewerOptions& options, const std::string& programPath);
  ~TMainWindow() override;

  TPageView& View() { return *view_; }
  const TPageView& View() const { return *view_; }
  TCommandHandler& Commands() { return commands_; }
  // The find bar at the bottom and the search it drives.
  TFindBar& FindBar() { return *findBar_; }
  TTextFind& Finder() { return *finder_; }
  TQtPlatform& Platform() { return platform_; }
  TViewerOptions& Options() { return options_; }
  bool Chinese() const { return options_.Chinese != 0; }

  // Every command from a menu item, button or key comes through here.
  void Dispatch(int number);

  // Command 106: closes the frame through the close check; a quit that
  // arrives while one is under way does nothing.
  void Quit();
  // The caption after a change of document or page.
  void UpdateTitle();
  // The status bar's line about a document whose reload failed.
  void UpdateReloadNotice();
  // The status bar's page of pages and zoom.
  void UpdatePlaceStatus();
  // Enables every menu item and button by the command table.
  void UpdateCommandEnabling();
  // Forward search asked for on the command line of a new viewer: done
  // once the document is open.
  void ForwardSearchAtStart(const TSourceLocation& source) { pendingForwardSearch_ = source; }
  TForwardSearchServer& ForwardSearchServer() { return forwardSearch_; }

  // The menu action and the button action sending a command (English number).
  QAction* MenuAction(int command) const;
  QAction* ButtonAction(int command) const;
  QToolBar* ControlBar() const { return controlBar_; }
  QLabel* EnglishNotice() const { return englishNotice_; }
  QLabel* ReloadNotice() const { return reloadNotice_; }
  QLabel* PageStatus() const { return pageStatus_; }
  QLabel* ZoomStatus() const { return zoomStatus_; }
  const std::vector<QMenu*>& Menus() const { return menus_; }

 signals:
  // A command number arrived (before it is run, whether or not enabled).
  void CommandDispatched(int number);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  QAction* AddCommandAction(QWidget* owner, int command, const QString& text);
  void BuildControlBar();
  void BuildStatusBar();
  void BuildFindBar();
  QLabel* AddStatusLabel(const char* name);
  QSize StartSize() const;
  void KeepOnScreen();
  bool IsOwnWidget(QObject* object) const;
  void ServeForwardSearch();
  void ForwardSearch(const TSourceLocation& source);

  TViewerOptions& options_;
  TQtPlatform platform_;
  TCommandHandler commands_;
  TPageView* view_ = nullptr;  // owned by the frame as its central widget
  TFindBar* findBar_ = nullptr;  // owned by the frame as its bottom tool bar
  std::unique_ptr<TTextFind> finder_;
  std::vector<QMenu*> menus_;
  std::map<int, QAction*> menuActions_, buttonActions_;
  QToolBar* controlBar_ = nullptr;
  QLabel* englishNotice_ = nullptr;
  QLabel* reloadNotice_ = nullptr;  // hidden by the hints while they show
  QLabel* pageStatus_ = nullptr;
  QLabel* zoomStatus_ = nullptr;
  bool placedOnScreen_ = false;
  bool quitting_ = false;
  TForwardSearchServer forwardSearch_;
  std::optional<TSourceLocation> pendingForwardSearch_;
};

}  // namespace zerevuviv
