#include "messages/Message.h"

#include <locale.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace zerevuviv {

namespace {

// Numbers are formatted as in a C program whatever the user's locale (a Qt
// program runs in it): "600.00" must not become "600,00" in a message or in
// the options file, which is read back with a ".".
class TCNumbers {
 public:
  TCNumbers() : previous_(uselocale(CLocale())) {}
  ~TCNumbers() { uselocale(previous_); }

 private:
  static locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
  }
  locale_t previous_;
};

}  // namespace

std::string Format(const char* format, ...) {
  const TCNumbers cNumbers;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string result;
  if (length > 0) {
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    result.assign(buffer.data(), static_cast<size_t>(length));
  }
  va_end(args);
  return result;
}

TMessage LockedFileMessage(const std::string& path) {
  return FormatPair("文件\"%s\"被另一个程序锁住, 未保存", "\"%s\" is locked by another program; nothing was saved",
                    path.c_str());
}

}  // namespace zerevuviv
