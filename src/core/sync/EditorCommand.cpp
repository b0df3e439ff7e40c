/*
 * Turns an editor setting and a source place into an argument list. One template is picked from
 * three candidates, cut into words by shell quoting rules, and then has its placeholders filled in
 * word by word. Cutting comes first, so that a blank or quote in the file name cannot split an
 * argument.
 */
#include "sync/EditorCommand.h"

namespace zerevuviv {

const TMessage NoEditorMessage(
    "没有设置编辑器: 用 --editor=\"命令 +%l %f\", 环境变量 ZEREVUVIV_EDITOR 或选项文件中的一行 --editor=... 设置 "
    "(%f 文件, %l 行, %c 列)",
    "No editor is set: give --editor=\"COMMAND +%l %f\", the variable ZEREVUVIV_EDITOR or a line --editor=... in the "
    "options file (%f file, %l line, %c column)");

std::optional<std::string> ChooseEditorTemplate(const std::optional<std::string>& commandLine,
                                                const char* variable, const std::string& optionsFile) {
  // An empty value counts as not given, so an empty --editor= falls through to the variable.
  if (commandLine && !commandLine->empty()) return commandLine;
  if (variable != nullptr && *variable != '\0') return std::string(variable);
  if (!optionsFile.empty()) return optionsFile;
  return std::nullopt;
}

std::optional<std::vector<std::string>> SplitCommandWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from `word` because quotes can make an empty word: a "" b gives three words, the
  // middle one empty.
  bool inWord = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\\') {
      if (i + 1 < text.size() && text[i + 1] != '\n') word += text[i + 1];
      ++i;
    } else if (c == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      if (end == std::string::npos) return std::nullopt;
      word += text.substr(i + 1, end - i - 1);
      i = end;
    } else if (c == '"') {
      std::size_t j = i + 1;
      for (; j < text.size() && text[j] != '"'; ++j) {
        // A backslash before any other character stays in the text: inside double quotes \n
        // remains two characters, while \$ gives $.
        if (text[j] == '\\' && j + 1 < text.size() && std::string("\"\\$`\n").find(text[j + 1]) != std::string::npos) {
          if (text[j + 1] != '\n') word += text[j + 1];
          ++j;
        } else {
          word += text[j];
        }
      }
      if (j >= text.size()) return std::nullopt;
      i = j;
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::optional<std::vector<std::string>> EditorArguments(const std::string& editorTemplate, const TSourceLocation& place) {
  auto words = SplitCommandWords(editorTemplate);
  if (!words || words->empty()) return std::nullopt;
  const std::string line = std::to_string(place.line);
  // Unknown (-1) and whole-line (0) columns become 1.
  const std::string column = std::to_string(place.column > 0 ? place.column : 1);
  for (std::string& word : *words) {
    std::string expanded;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (word[i] != '%' || i + 1 == word.size()) {
        expanded += word[i];
        continue;
      }
      const char key = word[++i];
      if (key == 'f') expanded += place.file;
      else if (key == 'l') expanded += line;
      else if (key == 'c') expanded += column;
      else if (key == '%') expanded += '%';
      else expanded += std::string("%") + key;
    }
    word = expanded;
  }
  return words;
}

}  // namespace zerevuviv
