#include "frame/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "frame/Accelerators.h"
#include "frame/ButtonPictures.h"
#include "frame/Commands.h"
#include "frame/Resources.h"
#include "text/FindBar.h"
#include "text/TextFind.h"
#include "session/ViewGeometry.h"
#include "view/PageView.h"

namespace zerevuviv {

namespace {

constexpr int GadgetFontPoints = 10;
constexpr int NoticeWidthChars = 36;  // the "-e" gadget of the status bar
constexpr int NoticeMs = 8000;        // how long the view's notices stay in the status bar
constexpr int InitialWidth = 760, InitialHeight = 860;  // the smallest start: a page at zoom 0.2 fits its height

// The control bar from left to right: a command's button, or a gap of that
// many pixels (a separator of 3 or 10 window-border widths).
struct TGadget {
  int command;  // 0 for a separator
  int gap;
};
const std::vector<TGadget>& ControlBarGadgets() {
  static const std::vector<TGadget> gadgets = {
      {CmOpen, 0},         {0, 3},           {CmPrint, 0},         {0, 10},        {CmPreviousPage, 0},
      {0, 3},              {CmNextPage, 0},  {0, 3},               {CmSelectPage, 0}, {0, 3},
      {CmEnterPageNumber, 0}, {0, 10},       {CmZoomOut, 0},       {0, 3},         {CmZoomIn, 0},
      {0, 3},              {CmFitToWindow, 0}, {0, 3},             {CmChangeZoom, 0}, {0, 10},
      {CmViewportLeft, 0}, {0, 3},           {CmViewportRight, 0}, {0, 3},         {CmViewportUp, 0},
      {0, 3},              {CmViewportDown, 0}, {0, 3},            {CmTopLeft, 0}, {0, 3},
      {CmBottomRight, 0},
  };
  return gadgets;
}

// Menu bars leave a separator undrawn unless the style says otherwise;
// with it, the menus after the separator stand at the right end of the bar.
class TRightJustifyingStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_DrawMenuBarSeparator) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

QFont GadgetFont() {
  QFont font = QApplication::font();
  font.setPointSize(GadgetFontPoints);
  return font;
}

}  // namespace

TMainWindow::TMainWindow(TViewerOptions& options, const std::string& programPath)
    : options_(options), platform_(this, options.Chinese != 0), commands_(*this) {
  view_ = new TPageView(options_, platform_, programPath, this);
  setCentralWidget(view_);
  setWindowTitle(QString::fromStdString(ProgramTitle(Chinese())));
  setWindowIcon(ProgramIcon());
  BuildStatusBar();
  BuildControlBar();
  BuildMenus();
  BuildFindBar();
  resize(StartSize());
  connect(view_, &TPageView::DocumentChanged, this, [this] {
    UpdateTitle();
    UpdateReloadNotice();
    UpdateCommandEnabling();
    ServeForwardSearch();
  });
  connect(view_, &TPageView::PlaceChanged, this, &TMainWindow::UpdatePlaceStatus);
  connect(view_, &TPageView::LinkHovered, this, [this](const QString& target) {
    if (target.isEmpty())
      statusBar()->clearMessage();
    else
      statusBar()->showMessage(target);
  });
  connect(view_, &TPageView::Notice, this, [this](const QString& text) { statusBar()->showMessage(text, NoticeMs); });
  connect(&forwardSearch_, &TForwardSearchServer::ForwardSearchRequested, this, &TMainWindow::ForwardSearch);
  UpdateCommandEnabling();
  qApp->installEventFilter(this);
}

TMainWindow::~TMainWindow() { qApp->removeEventFilter(this); }

QAction* TMainWindow::AddCommandAction(QWidget* owner, int command, const QString& text) {
  const int number = LanguageNumber(command, Chinese());
  QAction* action = new QAction(text, owner);
  action->setData(number);
  action->setStatusTip(QString::fromStdString(ResourceString(number)));
  connect(action, &QAction::triggered, this, [this, number] { Dispatch(number); });
  owner->addAction(action);
  return action;
}

void TMainWindow::BuildMenus() {
  QMenuBar* bar = menuBar();
  auto* style = new TRightJustifyingStyle;
  style->setParent(bar);
  bar->setStyle(style);
  connect(bar, &QMenuBar::hovered, this, [this](QAction* title) { statusBar()->showMessage(title->statusTip()); });
  for (const TMenuResource& resource : MainMenu()) {
    if (resource.rightJustified) bar->addSeparator();
    QMenu* menu = bar->addMenu(QString::fromStdString(Chinese() ? resource.chinese : resource.english));
    menu->menuAction()->setStatusTip(
        QString::fromStdString(ResourceString(LanguageNumber(resource.HintNumber(), Chinese()))));
    for (const TMenuItemResource& item : resource.items) {
      if (item.IsSeparator()) {
        menu->addSeparator();
        continue;
      }
      const std::string& text = Chinese() ? item.chinese : item.english;
      menuActions_[item.command] = AddCommandAction(menu, item.command, QString::fromStdString(text));
    }
    // Items are enabled by the command table each time a menu opens, and the
    // menu's own hint shows while its title is highlighted; the hint goes
    // when the menu closes.
    connect(menu, &QMenu::aboutToShow, this, &TMainWindow::UpdateCommandEnabling);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { statusBar()->showMessage(menu->menuAction()->statusTip()); });
    connect(menu, &QMenu::aboutToHide, statusBar(), &QStatusBar::clearMessage);
    menus_.push_back(menu);
  }
}

void TMainWindow::BuildControlBar() {
  controlBar_ = new QToolBar(this);
  controlBar_->setObjectName("controlBar");
  controlBar_->setMovable(false);
  controlBar_->setFloatable(false);
  controlBar_->setFont(GadgetFont());
  controlBar_->setIconSize(QSize(ButtonPictureSize, ButtonPictureSize));
  controlBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  controlBar_->layout()->setSpacing(0);
  controlBar_->toggleViewAction()->setVisible(false);
  setContextMenuPolicy(Qt::NoContextMenu);
  for (const TGadget& gadget : ControlBarGadgets()) {
    if (gadget.command == 0) {
      auto* gap = new QWidget(controlBar_);
      gap->setFixedWidth(gadget.gap);
      controlBar_->addWidget(gap);
      continue;
    }
    const QString hint = QString::fromStdString(ResourceString(LanguageNumber(gadget.command, Chinese())));
    QAction* action = AddCommandAction(controlBar_, gadget.command, hint);
    action->setIcon(ButtonPicture(gadget.command));
    action->setToolTip(hint);
    action->setEnabled(false);  // until the command table enables it
    buttonActions_[gadget.command] = action;
  }
  addToolBar(Qt::TopToolBarArea, controlBar_);
}

void TMainWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setFont(GadgetFont());
  bar->setSizeGripEnabled(true);
  reloadNotice_ = new QLabel(bar);
  reloadNotice_->setFont(GadgetFont());
  reloadNotice_->setObjectName("reloadNotice");
  // A long notice is cut at the window's edge rather than widening it.
  reloadNotice_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar->addWidget(reloadNotice_, 1);
  pageStatus_ = AddStatusLabel("pageStatus");
  zoomStatus_ = AddStatusLabel("zoomStatus");
  if (!Chinese()) return;
  // The English hint about "-e", for those who cannot read the Chinese menus.
  englishNotice_ = new QLabel(QString::fromUtf8(EnglishOptionNotice), bar);
  englishNotice_->setAlignment(Qt::AlignCenter);
  englishNotice_->setFrameShape(QFrame::NoFrame);
  englishNotice_->setFont(GadgetFont());
  englishNotice_->setMinimumWidth(englishNotice_->fontMetrics().averageCharWidth() * NoticeWidthChars);
  bar->addPermanentWidget(englishNotice_);
  bar->setStyleSheet("QStatusBar::item { border: none; }");
}

void TMainWindow::BuildFindBar() {
  findBar_ = new TFindBar(Chinese(), this);
  findBar_->setFont(GadgetFont());
  addToolBar(Qt::BottomToolBarArea, findBar_);
  findBar_->hide();
  finder_ = std::make_unique<TTextFind>(*this, *findBar_);
  connect(view_, &TPageView::FindRequested, this, [this] { Dispatch(LanguageNumber(CmFind, Chinese())); });
}

QLabel* TMainWindow::AddStatusLabel(const char* name) {
  auto* label = new QLabel(statusBar());
  label->setObjectName(name);
  label->setFont(GadgetFont());
  label->setContentsMargins(6, 0, 6, 0);
  statusBar()->addPermanentWidget(label);
  return label;
}

// Wide enough to show a whole A4 or letter page width at the start zoom
// (view pixels are device pixels), never larger than the screen's free area.
QSize TMainWindow::StartSize() const {
  const QScreen* screen = this->screen();
  const double dpr = screen ? screen->devicePixelRatio() : 1.0;
  const int viewWidth = int(std::ceil(StartClientWidth(options_) / dpr)) + view_->verticalScrollBar()->sizeHint().width() +
                        2 * view_->frameWidth();
  QSize wanted(std::max(InitialWidth, viewWidth), InitialHeight);
  if (screen) wanted = wanted.boundedTo(screen->availableSize());
  return wanted;
}

void TMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (placedOnScreen_) return;
  placedOnScreen_ = true;
  // The window manager adds its frame once the window is up.
  KeepOnScreen();
  QTimer::singleShot(200, this, &TMainWindow::KeepOnScreen);
}

// The whole frame, title bar and status bar included, within the screen's
// free area: smaller where it is larger, moved where it sticks out.
void TMainWindow::KeepOnScreen() {
  const QScreen* screen = this->screen();
  if (!screen || isMaximized() || isFullScreen()) return;
  const QRect free = screen->availableGeometry();
  const QRect frame = frameGeometry();
  const QSize decoration = frame.size() - size();
  const QSize fitting = size().boundedTo(free.size() - decoration).expandedTo(minimumSizeHint());
  if (fitting != size()) resize(fitting);
  const QRect placed = frameGeometry();
  QPoint corner = placed.topLeft();
  corner.setX(std::clamp(corner.x(), free.left(), std::max(free.left(), free.right() + 1 - placed.width())));
  corner.setY(std::clamp(corner.y(), free.top(), std::max(free.top(), free.bottom() + 1 - placed.height())));
  if (corner != placed.topLeft()) move(corner);
}

void TMainWindow::UpdatePlaceStatus() {
  const TDocumentSession& session = View().Session();
  pageStatus_->setText(QString::fromStdString(session.PageStatus()));
  zoomStatus_->setText(QString::fromStdString(session.ZoomStatus()));
}

QAction* TMainWindow::MenuAction(int command) const {
  const auto found = menuActions_.find(EnglishNumber(command));
  return found == menuActions_.end() ? nullptr : found->second;
}

QAction* TMainWindow::ButtonAction(int command) const {
  const auto found = buttonActions_.find(EnglishNumber(command));
  return found == buttonActions_.end() ? nullptr : found->second;
}

void TMainWindow::UpdateCommandEnabling() {
  for (auto* actions : {&menuActions_, &buttonActions_})
    for (const auto& [command, action] : *actions) action->setEnabled(commands_.IsEnabled(command));
}

void TMainWindow::UpdateTitle() {
  const std::string caption = View().Caption();
  platform_.SetTitle(caption);
}

void TMainWindow::UpdateReloadNotice() {
  const QString notice = QString::fromStdString(View().Session().AwaitingNotice());
  reloadNotice_->setText(notice);
  reloadNotice_->setToolTip(notice);
}

// The running viewer of a document takes its forward searches; a new one
// asked for on the command line is done once the document is open.
void TMainWindow::ServeForwardSearch() {
  const TDocumentSession& session = View().Session();
  const bool shown = session.DocumentName() && (session.DocOpen() || session.AwaitingGoodVersion());
  forwardSearch_.Serve(shown ? QString::fromStdString(*session.DocumentName()) : QString());
  if (pendingForwardSearch_ && session.DocOpen()) {
    const TSourceLocation source = *pendingForwardSearch_;
    pendingForwardSearch_.reset();
    View().ShowSource(source);
  }
}

void TMainWindow::ForwardSearch(const TSourceLocation& source) {
  View().ShowSource(source);
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

bool TMainWindow::IsOwnWidget(QObject* object) const {
  if (!object->isWidgetType()) return false;
  return static_cast<QWidget*>(object)->window() == this;
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !IsOwnWidget(watched)) return false;
  // Keys typed into an open menu, a dialog or the find bar are theirs.
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
  if (findBar_ && findBar_->isAncestorOf(static_cast<QWidget*>(watched))) return false;
  const int command = AcceleratorCommand(*static_cast<QKeyEvent*>(event));
  if (command == 0) return false;
  Dispatch(command);
  return true;
}

void TMainWindow::Dispatch(int number) {
  emit CommandDispatched(number);
  commands_.Execute(number);
}

void TMainWindow::Quit() {
  if (quitting_) return;
  quitting_ = true;
  close();
  quitting_ = false;
}

void TMainWindow::closeEvent(QCloseEvent* event) {
  if (View().CanClose())
    event->accept();
  else
    event->ignore();
}

}  // namespace zerevuviv
