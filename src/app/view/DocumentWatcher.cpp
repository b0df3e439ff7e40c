/*
 * Follows one file name through a QFileSystemWatcher on the file and its directory. Each notice
 * goes to Noticed, which renews the watches and restarts a single-shot timer; Changed is sent when
 * that timer runs out. Other changes in the directory count too, so Changed does not prove that
 * the document itself differs.
 */
#include "view/DocumentWatcher.h"

#include <QFileInfo>

namespace zerevuviv {

TDocumentWatcher::TDocumentWatcher(QObject* parent) : QObject(parent) {
  settle_.setSingleShot(true);
  settle_.setInterval(SettleMs);
  connect(&settle_, &QTimer::timeout, this, &TDocumentWatcher::Changed);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &TDocumentWatcher::Noticed);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &TDocumentWatcher::Noticed);
}

void TDocumentWatcher::Watch(const QString& path) {
  const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
  if (absolute == path_) {
    Rearm();
    return;
  }
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  // A notice still pending for the old path must not arrive as a change of the new one.
  settle_.stop();
  path_ = absolute;
  directory_ = path_.isEmpty() ? QString() : QFileInfo(path_).absolutePath();
  Rearm();
}

// A deleted file drops out of the watcher; its name is watched again as soon
// as a file of that name exists.
void TDocumentWatcher::Rearm() {
  if (path_.isEmpty()) return;
  if (!watcher_.directories().contains(directory_) && QFileInfo::exists(directory_)) watcher_.addPath(directory_);
  if (!watcher_.files().contains(path_) && QFileInfo::exists(path_)) watcher_.addPath(path_);
}

void TDocumentWatcher::Noticed() {
  Rearm();
  // Starting a running timer begins its wait again: notices at 0, 50 and 100 ms give one Changed
  // at about 220 ms.
  settle_.start();
}

}  // namespace zerevuviv
