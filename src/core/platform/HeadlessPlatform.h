// The platform of programs without a window: boxes go to standard error as
// "caption: text", questions are answered by a choice made beforehand, the
// title is a progress line shown only when asked for or on a terminal.
#pragma once

#include <cstdio>

#include "platform/Platform.h"

namespace zerevuviv {

class THeadlessPlatform : public TPlatform {
 public:
  explicit THeadlessPlatform(std::FILE* errorStream = stderr);

  void SetAnswer(bool yes) { answerYes_ = yes; }
  void SetVerbose(bool verbose) { verbose_ = verbose; }
  // How long StartProgram waits for the started program (nobody is there to
  // click OK when it has finished).
  void SetProgramTimeout(int seconds) { programTimeoutSeconds_ = seconds; }

  TBoxAnswer MessageBox(const std::string& text, const std::string& caption, TBoxIcon icon,
                        TBoxButtons buttons) override;
  void SetTitle(const std::string& title) override;
  std::string Title() const override { return title_; }
  int StartProgram(const std::vector<std::string>& argv) override;

  // Ends an updating progress line so that what follows starts a new line.
  void FinishProgressLine();

 private:
  bool ShowsProgress() const;

  std::FILE* err_;
  bool answerYes_ = true;
  bool verbose_ = false;
  bool onTerminal_ = false;
  bool progressLineOpen_ = false;
  int programTimeoutSeconds_ = 1800;
  std::string title_;
};

}  // namespace zerevuviv
