/*
 * Gives sender and viewer a socket path that each can work out alone from the document, and the
 * ownership checks they make around a connection. Names that lead to the same real file hash to
 * the same path.
 */
#include "editor/ViewerSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

#include "platform/FileAccess.h"

namespace zerevuviv {

namespace {

// The runtime directory when it is this user's and closed to everyone else.
QString OwnRuntimeDirectory() {
  const QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (directory.isEmpty()) return QString();
  struct stat status {};
  if (lstat(QFile::encodeName(directory).constData(), &status) != 0) return QString();
  // The mask 077 covers the permissions of group and others: mode 0700 passes, 0750 leaves 050 and
  // is refused. As lstat does not follow links, a symbolic link fails the directory test.
  if (!S_ISDIR(status.st_mode) || status.st_uid != getuid() || (status.st_mode & 077) != 0) return QString();
  return directory;
}

}  // namespace

QString ViewerSocketPath(const QString& document) {
  // The name as the viewer opens it: found without regard to case, then real.
  const std::string resolved = ResolveFileName(document.toStdString());
  const QString real = QFileInfo(QString::fromStdString(resolved.empty() ? document.toStdString() : resolved))
                           .canonicalFilePath();
  const QString directory = OwnRuntimeDirectory();
  // The canonical path is empty when the file does not exist.
  if (real.isEmpty() || directory.isEmpty()) return QString();
  // Hashing gives a name of fixed length without slashes, however long the document's path; socket
  // addresses hold only about a hundred bytes. Of the 64 hex digits 32 are kept.
  const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(real), QCryptographicHash::Sha256).toHex();
  return directory + "/zerevuviv-" + QString::fromLatin1(hash.left(32));
}

bool IsOwnSocket(const QString& path) {
  struct stat status {};
  if (lstat(QFile::encodeName(path).constData(), &status) != 0) return false;
  return S_ISSOCK(status.st_mode) && status.st_uid == getuid();
}

bool PeerIsThisUser(const QLocalSocket& socket) {
  struct ucred peer {};
  socklen_t length = sizeof peer;
  const int descriptor = int(socket.socketDescriptor());
  // The kernel supplies these credentials, so the peer cannot choose them.
  if (descriptor < 0 || getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return false;
  return length == sizeof peer && peer.uid == getuid();
}

}  // namespace zerevuviv
