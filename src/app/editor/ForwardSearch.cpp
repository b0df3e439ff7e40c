/*
 * Carries a forward search from one process to the viewer that already shows the document. Both
 * sides derive the same socket path from the document; the sender writes one line and waits for
 * the answer, while the server parses the line, answers and emits ForwardSearchRequested. Each
 * side checks that the peer runs as this user before it exchanges data.
 */
#include "editor/ForwardSearch.h"

#include <QDir>
#include <QLocalSocket>
#include <QTimer>

#include "editor/ViewerSocket.h"

namespace zerevuviv {

namespace {

constexpr int RequestLimit = 8192;  // bytes of a request line
constexpr int ReadTimeoutMs = 2000;
const QByteArray Answer("ok\n");

}  // namespace

QByteArray ForwardSearchLine(const TSourceLocation& source) {
  QByteArray file = QFile::encodeName(QString::fromStdString(source.file));
  // A newline ends the request, so one inside the file name would cut it short.
  file.replace('\n', ' ');
  return "forward-search " + QByteArray::number(source.line) + " " + QByteArray::number(std::max(source.column, 0)) +
         " " + file + "\n";
}

std::optional<TSourceLocation> ParseForwardSearchLine(const QByteArray& line) {
  if (!line.startsWith("forward-search ") || !line.endsWith('\n')) return std::nullopt;
  // The prefix has 15 characters, and 16 counts the final newline too. From "forward-search 12 0
  // /a b.tex\n" the body is "12 0 /a b.tex", with first = 2 and second = 4; later spaces belong to
  // the file name.
  const QByteArray body = line.mid(15, line.size() - 16);
  const int first = body.indexOf(' '), second = body.indexOf(' ', first + 1);
  // This refuses a missing or empty number and an empty file name; a space that is not found gives
  // -1 and fails here as well.
  if (first <= 0 || second <= first + 1 || second + 1 >= body.size()) return std::nullopt;
  bool lineOk = false, columnOk = false;
  const int number = body.left(first).toInt(&lineOk);
  const int column = body.mid(first + 1, second - first - 1).toInt(&columnOk);
  if (!lineOk || !columnOk || number < 1 || column < 0) return std::nullopt;
  return TSourceLocation{QFile::decodeName(body.mid(second + 1)).toStdString(), number, column};
}

bool SendForwardSearch(const QString& document, const TSourceLocation& source, int timeoutMs) {
  const QString path = ViewerSocketPath(document);
  if (path.isEmpty() || !IsOwnSocket(path)) return false;
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(timeoutMs) || !PeerIsThisUser(socket)) return false;
  socket.write(ForwardSearchLine(source));
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The answer may come in pieces. The timeout holds for each wait, not for the whole exchange.
  QByteArray answer;
  while (answer.size() < Answer.size() && socket.waitForReadyRead(timeoutMs)) answer += socket.readAll();
  return answer == Answer;
}

TForwardSearchServer::TForwardSearchServer(QObject* parent) : QObject(parent) {
  // The access option takes effect when listening starts, so it is set before Serve can be called.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &TForwardSearchServer::Accept);
}

TForwardSearchServer::~TForwardSearchServer() { Stop(); }

void TForwardSearchServer::Stop() {
  if (!server_.isListening()) return;
  server_.close();  // removes the socket file
  socketPath_.clear();
}

void TForwardSearchServer::Serve(const QString& document) {
  const QString path = document.isEmpty() ? QString() : ViewerSocketPath(document);
  if (path == socketPath_ && server_.isListening()) return;
  Stop();
  document_ = document;
  if (path.isEmpty()) return;
  if (!server_.listen(path)) {
    // A socket left by a viewer that ended without closing it is taken
    // over; one whose viewer still answers stays that viewer's.
    if (!IsOwnSocket(path)) return;
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(300)) return;
    // Listening fails while the socket file exists, so the dead one has to go before the second
    // try.
    QLocalServer::removeServer(path);
    if (!server_.listen(path)) return;
  }
  // The path is recorded only once listening has succeeded.
  socketPath_ = path;
}

void TForwardSearchServer::Accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    if (!PeerIsThisUser(*socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A client that sends nothing is dropped after a while.
    QTimer::singleShot(ReadTimeoutMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // A request may arrive in parts, so a partial line waits for the next readyRead, up to the
      // size limit.
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > RequestLimit) socket->abort();
        return;
      }
      const auto source = ParseForwardSearchLine(socket->readLine(RequestLimit));
      if (!source) {
        socket->abort();
        return;
      }
      // The answer goes out before the signal, so the sender does not wait for the search itself.
      socket->write(Answer);
      socket->flush();
      socket->disconnectFromServer();
      emit ForwardSearchRequested(*source);
    });
  }
}

}  // namespace zerevuviv
