// What the core needs of the world outside it: message boxes, the main
// window's title and starting another program. The viewer implements it with
// Qt, zerevuviv-render and the tools with THeadlessPlatform, tests with a
// scripted fake.
#pragma once

#include <string>
#include <vector>

namespace zerevuviv {

enum class TBoxIcon { None, Information, Question };
enum class TBoxButtons { Ok, YesNo };
enum class TBoxAnswer { Ok, Yes, No };

class TPlatform {
 public:
  virtual ~TPlatform() = default;

  // A modal box; returns the button chosen.
  virtual TBoxAnswer MessageBox(const std::string& text, const std::string& caption, TBoxIcon icon,
                                TBoxButtons buttons) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual std::string Title() const = 0;

  // Starts a program without waiting for it and without a shell; argv[0] is
  // its path. As with WinExec, a result below 32 is a failure code
  // (2 file not found, 5 access denied, 8 out of memory, 11 not executable).
  virtual int StartProgram(const std::vector<std::string>& argv) = 0;
};

}  // namespace zerevuviv
