// A text shown to the user, held in both languages and chosen when shown.
#pragma once

#include <string>

namespace zerevuviv {

struct TMessage {
  std::string chinese;  // UTF-8
  std::string english;

  TMessage() = default;
  TMessage(std::string zh, std::string en) : chinese(std::move(zh)), english(std::move(en)) {}
  // A text that exists in one language only is shown as it is in both modes.
  static TMessage Same(const std::string& text) { return TMessage(text, text); }

  const std::string& Text(bool inChinese) const { return inChinese ? chinese : english; }
  bool Empty() const { return chinese.empty() && english.empty(); }
};

// A save refused because another program holds the lock of the file's
// directory: nothing was written.
TMessage LockedFileMessage(const std::string& path);

// printf-style formatting into a std::string (the message formats come with
// %s, %d, %ld, %0.4lg ... as the texts give them).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Both texts of a pair formatted with the same arguments.
template <class... Args>
TMessage FormatPair(const char* zh, const char* en, Args... args) {
  return TMessage(Format(zh, args...), Format(en, args...));
}

}  // namespace zerevuviv
