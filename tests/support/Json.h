// A small JSON reader for checking the programs' reports in tests.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zerevuviv::test {

struct JsonValue {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  bool Has(const std::string& key) const { return members.count(key) != 0; }
  // Throws std::runtime_error when the member is missing.
  const JsonValue& operator[](const std::string& key) const;
  const JsonValue& operator[](std::size_t index) const { return items.at(index); }
  long long Int() const { return static_cast<long long>(number); }
};

// Throws std::runtime_error on malformed input or trailing text.
JsonValue ParseJson(const std::string& text);
// One value per non-empty line, as the programs print lists.
std::vector<JsonValue> ParseJsonLines(const std::string& text);

}  // namespace zerevuviv::test
