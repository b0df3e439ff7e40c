// A platform that shows nothing and answers every question one way: for
// work that must not disturb the user (a look at a file, reading a page's
// text on another thread).
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace zerevuviv {

class TQuietPlatform : public TPlatform {
 public:
  explicit TQuietPlatform(TBoxAnswer question) : question_(question) {}
  TBoxAnswer MessageBox(const std::string&, const std::string&, TBoxIcon, TBoxButtons buttons) override {
    return buttons == TBoxButtons::YesNo ? question_ : TBoxAnswer::Ok;
  }
  void SetTitle(const std::string&) override {}
  std::string Title() const override { return std::string(); }
  int StartProgram(const std::vector<std::string>&) override { return 2; }

 private:
  const TBoxAnswer question_;  // Yes or No
};

}  // namespace zerevuviv
