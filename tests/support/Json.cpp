/*
 * Parses JSON text by recursive descent into a tree of values. One cursor moves through the text:
 * each routine starts at it and leaves it just past what it consumed, and any mismatch throws with
 * the current offset. The line-wise entry point runs a separate parser per line, so offsets in its
 * errors count from the start of that line.
 */
#include "support/Json.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace zerevuviv::test {

const JsonValue& JsonValue::operator[](const std::string& key) const {
  auto it = members.find(key);
  if (it == members.end()) throw std::runtime_error("missing JSON member " + key);
  return it->second;
}

namespace {

class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  // Accepts exactly one value with optional blanks around it; "1 2" fails at the 2.
  JsonValue Document() {
    JsonValue value = Value();
    SkipBlanks();
    if (pos_ != text_.size()) Fail("trailing text");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at " + std::to_string(pos_));
  }
  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\t' || text_[pos_] == '\r'))
      ++pos_;
  }
  // Skips blanks even when the character doesn't match, but consumes the character only on a
  // match.
  bool Take(char c) {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected ") + c);
  }
  bool TakeWord(const char* word) {
    SkipBlanks();
    const std::string w(word);
    // Compares at most the characters left, so a word cut short by the end of the text doesn't
    // match.
    if (text_.compare(pos_, w.size(), w) == 0) {
      pos_ += w.size();
      return true;
    }
    return false;
  }

  JsonValue Value() {
    JsonValue v;
    SkipBlanks();
    if (pos_ >= text_.size()) Fail("unexpected end");
    const char c = text_[pos_];
    if (c == '{') {
      v.kind = JsonValue::Object;
      ++pos_;
      // The empty object is handled here because the loop below demands a key first; for the same
      // reason a comma before the closing brace fails.
      if (Take('}')) return v;
      do {
        // StringBody expects the quote right at the cursor and skips no blanks itself.
        SkipBlanks();
        std::string key = StringBody();
        Expect(':');
        // A repeated key overwrites the earlier value, so the last one wins.
        v.members[key] = Value();
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      v.kind = JsonValue::Array;
      ++pos_;
      if (Take(']')) return v;
      do v.items.push_back(Value());
      while (Take(','));
      Expect(']');
    } else if (c == '"') {
      v.kind = JsonValue::String;
      v.text = StringBody();
    } else if (TakeWord("true")) {
      v.kind = JsonValue::Bool;
      v.boolean = true;
    } else if (TakeWord("false")) {
      v.kind = JsonValue::Bool;
    } else if (TakeWord("null")) {
      v.kind = JsonValue::Null;
    } else {
      v.kind = JsonValue::Number;
      // strtod needs a terminated string, which c_str() provides; end then tells how many
      // characters the number took.
      const char* start = text_.c_str() + pos_;
      char* end = nullptr;
      v.number = std::strtod(start, &end);
      // Nothing was converted, so this is no value at all, as for the bracket in "[1,]".
      if (end == start) Fail("bad value");
      pos_ += std::size_t(end - start);
    }
    return v;
  }

  // Reads "..." with escapes; \u00XX below 0x100 becomes that byte.
  std::string StringBody() {
    if (pos_ >= text_.size() || text_[pos_] != '"') Fail("expected string");
    ++pos_;
    std::string out;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) Fail("bad escape");
      c = text_[pos_++];
      switch (c) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (pos_ + 4 > text_.size()) Fail("bad \\u");
          const long code = std::strtol(text_.substr(pos_, 4).c_str(), nullptr, 16);
          pos_ += 4;
          if (code < 0x100) {
            out += char(code);
          } else if (code < 0x800) {
            // Two-byte UTF-8: 0x416 gives 0xD0 0x96.
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
          } else {
            // Three-byte UTF-8: 0x20AC gives 0xE2 0x82 0xAC.
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
          }
          break;
        }
        // Covers the escaped quote, backslash and slash, which stand for themselves; other unknown
        // escapes also yield their character.
        default: out += c;
      }
    }
    if (pos_ >= text_.size()) Fail("unterminated string");
    ++pos_;
    return out;
  }

  // Held by reference, so the text must outlive the parser.
  const std::string& text_;
  std::size_t pos_ = 0;
};

}  // namespace

JsonValue ParseJson(const std::string& text) { return Parser(text).Document(); }

std::vector<JsonValue> ParseJsonLines(const std::string& text) {
  std::vector<JsonValue> values;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (!line.empty()) values.push_back(ParseJson(line));
  return values;
}

}  // namespace zerevuviv::test
