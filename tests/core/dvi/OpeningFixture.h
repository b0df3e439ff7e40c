// A document with a scripted platform, and files for it in a fresh directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/DocumentError.h"
#include "base/Messenger.h"
#include "dvi/DocumentOpening.h"
#include "dvi/DviDocument.h"
#include "options/ViewerOptions.h"
#include "session/DocumentSession.h"
#include "support/DviWriter.h"
#include "support/ScriptedPlatform.h"
#include "support/TempDir.h"

namespace zerevuviv {

class OpeningFixture : public ::testing::Test {
 protected:
  int Open(const std::vector<std::uint8_t>& bytes, const std::string& name = "doc.dvi") {
    return OpenDocument(document, dir.Write(name, bytes));
  }
  // The text of the only error box shown since the last Clear().
  std::string OnlyError() const {
    if (platform.Boxes().size() != 1) return "<" + std::to_string(platform.Boxes().size()) + " boxes>";
    return platform.Boxes().front().text;
  }
  void ExpectClosed() const {
    EXPECT_FALSE(document.IsOpen);
    EXPECT_FALSE(document.File.Reader.IsOpen());
    EXPECT_TRUE(document.File.Pages.empty());
    EXPECT_TRUE(document.Fonts.PkFonts.empty());
    EXPECT_TRUE(document.Fonts.CcFonts.empty());
    EXPECT_TRUE(document.Fonts.ZitiSlots.empty());
    EXPECT_EQ(document.File.PageCount, 0);
  }

  TViewerOptions options;
  ScriptedPlatform platform;
  TempDir dir;
  // The document of the opening under test; `session` opens it whole.
  TDocumentSession session{platform, options, dir.File("zerevuviv.EXE")};
  TMessenger& messenger = session.Messenger();
  TDviDocument& document = session.Document();
};

}  // namespace zerevuviv
