#include "TrueTypeCommands.h"

#include <cstdio>
#include <functional>

#include "platform/FreeTypeRasterizer.h"

namespace zerevuviv {

namespace {

constexpr int NormalWeight = 400;

// The ziti of a request's first character, when it is "@" or a letter and
// followed by `end` (':' or the end of the text).
int ZitiOfRequest(const std::string& request, char end, TMessenger& messenger) {
  const int z = request.empty() ? -1 : ZitiOfLetter(request[0]);
  const bool ended = end == '\0' ? request.size() == 1 : request.size() > 1 && request[1] == end;
  if (z < 0 || !ended) {
    messenger.ShowError(FormatPair("非法字体代码 \"%s\" (应为 @ 或 A 至 Z)", "Invalid ziti \"%s\" (use @ or A to Z)",
                                   request.c_str()));
    return -1;
  }
  return z;
}

// The change is made to the file as it is when the lock is had, so that runs
// changing other zitis at the same time keep theirs.
int Save(TTrueTypeAssignments& assignments, const std::function<void(TTrueTypeAssignments&)>& change,
         TMessenger& messenger) {
  bool locked = false;
  if (UpdateAssignments(assignments, change, &locked)) return 0;
  messenger.ShowError(locked ? LockedFileMessage(assignments.FileName) : AssignmentsSaveFailure(assignments.FileName));
  return 1;
}

}  // namespace

void ListTrueTypeAssignments(const TTrueTypeAssignments& assignments, TMessenger& messenger) {
  for (int z = 0; z < ZitiCount; ++z) std::printf("%s\n", messenger.Pick(ZitiLine(assignments, z)).c_str());
}

int AssignTrueTypeFace(TTrueTypeAssignments& assignments, const std::string& request, TMessenger& messenger) {
  const int z = ZitiOfRequest(request, ':', messenger);
  if (z < 0) return 1;
  const std::string face = request.substr(2);
  TLogFont logFont;
  TFaceMatch match;
  if (face.empty() || !ChosenLogFont(face, NormalWeight, false, logFont) ||
      !TFreeTypeRasterizer().MatchFace(face, NormalWeight, false, match)) {
    messenger.ShowError(FormatPair("找不到TrueType字体 \"%s\"", "No TrueType face named \"%s\"", face.c_str()));
    return 1;
  }
  return Save(assignments, [&](TTrueTypeAssignments& current) { DefineTrueTypeFace(current, z, logFont); }, messenger);
}

int RemoveTrueTypeAssignment(TTrueTypeAssignments& assignments, const std::string& request, TMessenger& messenger) {
  const int z = ZitiOfRequest(request, '\0', messenger);
  if (z < 0) return 1;
  return Save(assignments, [&](TTrueTypeAssignments& current) { RemoveTrueTypeFace(current, z); }, messenger);
}

}  // namespace zerevuviv
