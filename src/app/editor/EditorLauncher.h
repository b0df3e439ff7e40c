// Starts the editor of inverse search: the template in force (the command
// line's, ZEREVUVIV_EDITOR, the options file's), its words with the place
// put in, run without a shell and without waiting.
#pragma once

#include <optional>
#include <string>

#include "messages/Message.h"
#include "sync/SourceLocation.h"

namespace zerevuviv {

// Nothing when the editor started; otherwise what to tell the user (no
// template set, a quote left open, a program that cannot be started).
std::optional<TMessage> OpenEditorAt(const std::optional<std::string>& commandLineTemplate,
                                     const std::string& optionsFileTemplate, const TSourceLocation& place);

}  // namespace zerevuviv
