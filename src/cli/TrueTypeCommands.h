// zerevuviv-render's handling of the TrueType assignment file: list the
// zitis' faces, assign a face to a ziti, remove an assignment.
#pragma once

#include <optional>
#include <string>

#include "base/Messenger.h"
#include "fonts/TrueTypeAssignments.h"

namespace zerevuviv {

// The 27 lines of the assignment list, in the messenger's language.
void ListTrueTypeAssignments(const TTrueTypeAssignments& assignments, TMessenger& messenger);

// "Z:FACE": assigns FACE (which fontconfig must know by that name) to ziti Z
// and writes the file. 0 on success, 1 after a message; nothing is changed
// on failure.
int AssignTrueTypeFace(TTrueTypeAssignments& assignments, const std::string& request, TMessenger& messenger);
// "Z": removes ziti Z's face and writes the file.
int RemoveTrueTypeAssignment(TTrueTypeAssignments& assignments, const std::string& request, TMessenger& messenger);

}  // namespace zerevuviv
