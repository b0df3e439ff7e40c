#include "options/OptionsFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "messages/Message.h"
#include "options/NumberParsing.h"
#include "platform/FileAccess.h"
#include "platform/FileReplacement.h"

namespace zerevuviv {

namespace {

// The options the dialog writes itself; their old values are dropped.
bool IsRewrittenOption(const std::string& word) {
  if (word.size() < 2) return false;
  const char letter = ToUpperAscii(word[1]);
  return letter == 'R' || letter == '^' || letter == 'P' || letter == 'I';
}

// A NUL byte separates words as it separates tokens when the file is read.
bool IsWordSeparator(char c) { return IsBlank(c) || c == '\0'; }

// The file the save replaces: the existing file matched without regard to
// case, followed through symbolic links so that a link stays a link.
std::string SaveTarget(const std::string& optionsFilePath) {
  const std::string existing = ResolveFileName(optionsFilePath);
  if (existing.empty()) return optionsFilePath;
  char real[PATH_MAX];
  return realpath(existing.c_str(), real) != nullptr ? std::string(real) : existing;
}

// What the old options file holds. false when it exists but cannot be read
// or written (or is no regular file): replacing it then would lose what it
// holds or overrule its owner. The file is opened once and examined through
// its descriptor, so what is read is what was checked; O_NONBLOCK keeps a
// FIFO put in its place from stopping the save.
bool ReadOldOptions(const std::string& path, std::string& text) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return errno == ENOENT;
  struct stat status {};
  // The permission asked by name is only whether the owner lets this user
  // change the file; what is read comes from the descriptor.
  bool ok = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), W_OK) == 0;
  char buffer[4096];
  while (ok) {
    const ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ok = count == 0;
      break;
    }
    text.append(buffer, std::size_t(count));
  }
  close(descriptor);
  return ok;
}

}  // namespace

std::string RewrittenOptionsText(const std::string& oldText, const TViewerOptions& options) {
  std::string text;
  std::size_t position = 0;
  while (position < oldText.size()) {
    while (position < oldText.size() && IsWordSeparator(oldText[position])) ++position;
    const std::size_t start = position;
    while (position < oldText.size() && !IsWordSeparator(oldText[position])) ++position;
    if (oldText.compare(start, std::strlen(EditorOptionPrefix), EditorOptionPrefix) == 0) {
      // The editor's line is kept whole, blanks and all.
      while (position < oldText.size() && oldText[position] != '\n' && oldText[position] != '\0') ++position;
    }
    std::string word = oldText.substr(start, position - start);
    while (!word.empty() && IsWordSeparator(word.back())) word.pop_back();
    if (!word.empty() && word[0] == '-' && !IsRewrittenOption(word)) text += word + "\n";
  }
  text += Format("-R%0.2lf\n", options.ResX);
  text += Format("-^%0.4lf\n", options.Gamma);
  text += "-P" + options.PkPathTemplate + "\n";
  text += "-I" + options.FontDir + "\n";
  return text;
}

std::string OptionsBackupPath(const std::string& optionsFilePath) {
  const std::size_t size = optionsFilePath.size();
  return optionsFilePath.substr(0, size > 3 ? size - 3 : 0) + "$$$";
}

int SaveOptionsFile(const TViewerOptions& options, const std::string& optionsFilePath) {
  if (optionsFilePath.empty()) return 1;
  const std::string target = SaveTarget(optionsFilePath);
  // Two programs saving at once write one after the other, and neither
  // loses the other's options; a save that cannot have the lock is refused
  // rather than run unprotected.
  const TFileUpdateLock lock(target);
  if (!lock.Held()) return lock.Busy() ? OptionsFileLocked : 1;

  const std::string backup = OptionsBackupPath(target);
  DeleteFile(backup);
  std::string oldText;
  if (!ReadOldOptions(target, oldText)) return 1;
  // The backup is a second name of the old file: it holds the old options
  // until the new file has replaced them.
  const bool backedUp = link(target.c_str(), backup.c_str()) == 0;
  const bool saved = ReplaceFileContents(target, RewrittenOptionsText(oldText, options));
  if (backedUp) DeleteFile(backup);
  return saved ? 0 : 1;
}

}  // namespace zerevuviv
