// Forward search between processes: `zerevuviv --forward-search=L:C:F DOC`
// hands the request to the viewer that shows DOC (TForwardSearchServer,
// one per window) over the document's socket, or opens a new viewer.
//
// The request is one line "forward-search LINE COLUMN FILE\n" (FILE absolute,
// the rest of the line); the viewer answers "ok\n" once it has taken it.
#pragma once

#include <QLocalServer>
#include <QString>

#include <optional>

#include "sync/SourceLocation.h"

namespace zerevuviv {

// Sends the request to the running viewer of `document`; true when one took it.
bool SendForwardSearch(const QString& document, const TSourceLocation& source, int timeoutMs = 3000);

class TForwardSearchServer : public QObject {
  Q_OBJECT

 public:
  explicit TForwardSearchServer(QObject* parent = nullptr);
  ~TForwardSearchServer() override;

  // Listens for the document's requests (none when `document` is empty).
  // Another viewer that already serves the document keeps doing so.
  void Serve(const QString& document);
  bool Serving() const { return server_.isListening(); }
  QString SocketPath() const { return socketPath_; }

 signals:
  void ForwardSearchRequested(const zerevuviv::TSourceLocation& source);

 private:
  void Accept();
  void Stop();

  QLocalServer server_;
  QString document_;
  QString socketPath_;
};

// The request's line, and the request read back from one; nothing when it
// is not one.
QByteArray ForwardSearchLine(const TSourceLocation& source);
std::optional<TSourceLocation> ParseForwardSearchLine(const QByteArray& line);

}  // namespace zerevuviv
