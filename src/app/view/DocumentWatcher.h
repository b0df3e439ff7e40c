// Tells the page view when the document file changed on disk, also while
// the window is in the background. TeX and latexmk often delete the file and
// write it anew, so the watcher follows the name, not the file: it watches
// the file and its directory and takes up the new file when it appears.
// Bursts of changes (a file written in pieces) arrive as one Changed after
// the writes pause.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace zerevuviv {

class TDocumentWatcher : public QObject {
  Q_OBJECT

 public:
  static constexpr int SettleMs = 120;  // how long the writes must pause

  explicit TDocumentWatcher(QObject* parent = nullptr);

  // Watches `path` (empty: nothing).
  void Watch(const QString& path);
  const QString& Path() const { return path_; }

 signals:
  void Changed();

 private:
  void Noticed();
  void Rearm();

  QFileSystemWatcher watcher_;
  QTimer settle_;
  QString path_, directory_;
};

}  // namespace zerevuviv
