#include "fonts/EncodingFile.h"

#include <fstream>
#include <iterator>

namespace zerevuviv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }

// The bytes that end a PostScript name: blanks and the delimiters.
bool EndsName(char c) { return IsBlank(c) || std::string("()<>[]{}/%").find(c) != std::string::npos; }

// The tokens of an .enc file that matter: "/name", "[", "]"; comments and
// any other word ("def", "readonly") come back as themselves or not at all.
class TTokens {
 public:
  explicit TTokens(const std::string& text) : text_(text) {}

  // The next token; empty at the end of the text.
  std::string Next() {
    SkipBlanksAndComments();
    if (at_ >= text_.size()) return std::string();
    const char c = text_[at_];
    if (c == '[' || c == ']' || c == '{' || c == '}') return std::string(1, text_[at_++]);
    const std::size_t start = at_;
    ++at_;
    while (at_ < text_.size() && !EndsName(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }

 private:
  void SkipBlanksAndComments() {
    while (at_ < text_.size()) {
      if (text_[at_] == '%') {
        while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
      } else if (IsBlank(text_[at_])) {
        ++at_;
      } else {
        return;
      }
    }
  }

  const std::string& text_;
  std::size_t at_ = 0;
};

bool IsName(const std::string& token) { return token.size() > 1 && token[0] == '/'; }

TMessage Problem(const char* zh, const char* en) { return TMessage(zh, en); }

}  // namespace

std::optional<TEncodingVector> ParseEncodingFile(const std::string& text, TMessage& problem) {
  TTokens tokens(text);
  TEncodingVector vector;
  std::string token = tokens.Next();
  while (!token.empty() && !IsName(token)) token = tokens.Next();
  if (token.empty() || tokens.Next() != "[") {
    problem = Problem("编码文件中没有编码向量 /名字 [ ... ]", "the encoding file holds no vector /name [ ... ]");
    return std::nullopt;
  }
  vector.name = token.substr(1);
  vector.glyphs.fill(".notdef");
  // Invariant: `code` names have been taken from inside the brackets.
  int code = 0;
  for (token = tokens.Next(); token != "]"; token = tokens.Next()) {
    if (token.empty()) {
      problem = Problem("编码向量没有结束的 ]", "the encoding vector has no closing ]");
      return std::nullopt;
    }
    if (!IsName(token)) {
      problem = Problem("编码向量中有非字形名的内容", "the encoding vector holds something other than glyph names");
      return std::nullopt;
    }
    if (code == EncodingSize) {
      problem = Problem("编码向量超过 256 个字形名", "the encoding vector has more than 256 glyph names");
      return std::nullopt;
    }
    vector.glyphs[code++] = token.substr(1);
  }
  return vector;
}

std::optional<TEncodingVector> ReadEncodingFile(const std::string& path, TMessage& problem) {
  std::ifstream file(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file && !file.eof()) {
    problem = FormatPair("无法读取编码文件 %s", "cannot read the encoding file %s", path.c_str());
    return std::nullopt;
  }
  return ParseEncodingFile(text, problem);
}

}  // namespace zerevuviv
