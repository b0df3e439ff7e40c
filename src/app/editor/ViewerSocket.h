// Where the viewer of a document listens for forward searches: a local
// socket in the user's runtime directory ($XDG_RUNTIME_DIR, which only the
// user may enter), named from the document's real path, so that the viewer
// of that document, and no other, is found. Nothing of another user's is
// ever used: the directory and the socket must be the user's own, and the
// peer at the other end must run as the user.
#pragma once

#include <QString>

class QLocalSocket;

namespace zerevuviv {

// The socket's full path for `document` (as named on the command line or
// opened), or empty when the document's path cannot be resolved or the
// runtime directory is not the user's alone.
QString ViewerSocketPath(const QString& document);

// Whether `path` is a socket owned by this user.
bool IsOwnSocket(const QString& path);

// Whether the process at the other end of a connected socket runs as this user.
bool PeerIsThisUser(const QLocalSocket& socket);

}  // namespace zerevuviv
