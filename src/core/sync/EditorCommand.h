// The editor that inverse search opens: a command template with %f (the
// source file), %l (the line) and %c (the column), split into words as a
// POSIX shell splits them but with nothing expanded, and run without a shell.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "messages/Message.h"
#include "sync/SourceLocation.h"

namespace zerevuviv {

// The environment variable that names the editor template.
constexpr const char* EditorVariable = "ZEREVUVIV_EDITOR";

// The template in force: the command line's --editor=, else the variable,
// else the options file's; nothing when none of them gives one.
std::optional<std::string> ChooseEditorTemplate(const std::optional<std::string>& commandLine,
                                                const char* variable, const std::string& optionsFile);

// The words of `text`: blanks separate words; '...' keeps everything
// inside; "..." keeps everything but \" \\ \$ \` and a backslash-newline;
// a backslash outside quotes keeps the next character. Nothing is expanded
// ($, ~, *, ` stay as they are). Nothing when a quote is not closed.
std::optional<std::vector<std::string>> SplitCommandWords(const std::string& text);

// The program and arguments for opening `place`: the template's words with
// %f, %l, %c and %% replaced in each (a file name with blanks stays one
// argument). Nothing when the template has no words or a quote is open.
std::optional<std::vector<std::string>> EditorArguments(const std::string& editorTemplate, const TSourceLocation& place);

// What the viewer says when no editor is set.
extern const TMessage NoEditorMessage;

}  // namespace zerevuviv
