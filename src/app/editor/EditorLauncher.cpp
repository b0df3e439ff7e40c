/*
 * Turns a place in a source file into a running editor: it chooses a template, splits it into
 * words with the place put in, and starts the program detached. A step that fails ends the
 * function with a message for the user.
 */
#include "editor/EditorLauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cstdlib>

#include "sync/EditorCommand.h"

namespace zerevuviv {

std::optional<TMessage> OpenEditorAt(const std::optional<std::string>& commandLineTemplate,
                                     const std::string& optionsFileTemplate, const TSourceLocation& place) {
  const auto editor = ChooseEditorTemplate(commandLineTemplate, std::getenv(EditorVariable), optionsFileTemplate);
  if (!editor) return NoEditorMessage;
  const auto arguments = EditorArguments(*editor, place);
  if (!arguments)
    return FormatPair("编辑器命令\"%s\"无法解析(引号未闭合?)", "The editor command \"%s\" cannot be read (a quote left open?)",
                      editor->c_str());
  // The first word is the program, so arguments start at index 1: three words give a program and
  // two arguments.
  QStringList rest;
  for (std::size_t i = 1; i < arguments->size(); ++i) rest << QString::fromStdString((*arguments)[i]);
  const QString program = QString::fromStdString(arguments->front());
  // The editor starts in the source's directory, as an editor started by hand there would.
  const QFileInfo source(QString::fromStdString(place.file));
  // With an empty directory QProcess uses the viewer's own, so a source directory that is gone
  // does not stop the start.
  const QString directory = source.absoluteDir().exists() ? source.absolutePath() : QString();
  if (QProcess::startDetached(program, rest, directory)) return std::nullopt;
  return FormatPair("无法启动编辑器\"%s\"", "Cannot start the editor \"%s\"", arguments->front().c_str());
}

}  // namespace zerevuviv
