// A session on a scripted platform with a view that records what it was
// told, documents of a few pages written into a fresh directory with their
// PK fonts beside them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "session/DocumentSession.h"
#include "support/DviWriter.h"
#include "support/PkWriter.h"
#include "support/ScriptedPlatform.h"
#include "support/TempDir.h"

namespace zerevuviv {

class TRecordingView : public TSessionView {
 public:
  void Invalidate(bool erase) override {
    ++invalidations;
    erasing += erase ? 1 : 0;
  }
  void TitleChanged() override { ++titles; }
  void GeometryChanged() override { ++geometryChanges; }
  void BusyChanged(bool busy) override { busyChanges.push_back(busy); }

  int invalidations = 0, erasing = 0, titles = 0, geometryChanges = 0;
  std::vector<bool> busyChanges;
};

// A font of a test document and the characters every page of it sets.
struct TFontOnPage {
  std::string name = "cmr10";
  std::vector<std::uint32_t> codes{'A'};
};

class SessionFixture : public ::testing::Test {
 protected:
  SessionFixture() {
    options.Chinese = 0;
    options.PkPathTemplate = dir.Path() + "/PIXEL/DPI$d";
    options.FontDir = dir.Path() + "/HZFONTS";
    session.SetView(&view);
    session.Resize(800, 600);
    WritePk("cmr10", {'A', 'B'});
  }

  // A PK font at 600 dpi whose glyph for code c is a c % 7 + 2 pixels wide bar.
  std::string WritePk(const std::string& name, const std::vector<std::uint32_t>& codes) {
    PkWriter pk;
    pk.Preamble();
    for (std::uint32_t code : codes) {
      PkCharacter c;
      c.code = code;
      c.art = GlyphArt(3, std::string(code % 7 + 2, '*'));
      pk.Character(c);
    }
    pk.Post();
    return dir.Write("PIXEL/DPI600/" + name + ".PK", pk.Bytes());
  }

  // Pages numbered `count0`, each setting the characters of every font;
  // `pageCount` overrides the postamble's count of pages.
  static std::vector<std::uint8_t> Document(const std::vector<std::int32_t>& count0,
                                            const std::vector<TFontOnPage>& fonts = {TFontOnPage()},
                                            std::optional<std::uint16_t> pageCount = std::nullopt) {
    DviWriter w;
    w.Preamble();
    auto defineAll = [&] {
      for (std::size_t f = 0; f < fonts.size(); ++f) w.FontDef(std::uint32_t(f), fonts[f].name, 0, 655360, 655360);
    };
    for (std::size_t p = 0; p < count0.size(); ++p) {
      w.BeginPage({count0[p]});
      if (p == 0) defineAll();
      for (std::size_t f = 0; f < fonts.size(); ++f) {
        w.FontNum(std::uint32_t(f));
        for (std::uint32_t code : fonts[f].codes) w.SetChar(code);
      }
      w.EndPage();
    }
    DviWriter::PostValues post;
    post.pageCount = pageCount;
    w.Postamble(post);
    defineAll();
    w.PostPost();
    return w.Bytes();
  }

  // Empty pages numbered 1 to `pages`, half as wide and half as high as
  // Document's.
  static std::vector<std::uint8_t> HalfSizeDocument(std::int32_t pages) {
    DviWriter w;
    w.Preamble();
    for (std::int32_t page = 1; page <= pages; ++page) {
      w.BeginPage({page});
      w.EndPage();
    }
    DviWriter::PostValues small;
    small.maxHeight = 43725786 / 2;
    small.maxWidth = 26362526 / 2;
    w.Postamble(small);
    w.PostPost();
    return w.Bytes();
  }

  // Pages numbered 1 to `pages`, whole on the outside, the page numbered
  // `unreadable` holding an undefined DVI command.
  static std::vector<std::uint8_t> DocumentWithUnreadablePage(std::int32_t pages, std::int32_t unreadable) {
    DviWriter w;
    w.Preamble();
    for (std::int32_t page = 1; page <= pages; ++page) {
      w.BeginPage({page});
      if (page == unreadable) w.Raw(250);
      w.EndPage();
    }
    w.Postamble();
    w.PostPost();
    return w.Bytes();
  }

  // Replaces the document the way TeX leaves it: a new file under the old name.
  std::string WriteDocument(const std::vector<std::uint8_t>& bytes) {
    const std::string path = dir.Write("doc.dvi.new", bytes);
    std::filesystem::rename(path, DocumentPath());
    return DocumentPath();
  }
  std::string DocumentPath() const { return dir.File("doc.dvi"); }

  int Load(const std::vector<std::uint8_t>& bytes) { return session.LoadDocument(WriteDocument(bytes)); }

  TempDir dir;
  ScriptedPlatform platform;
  TViewerOptions options;
  TRecordingView view;
  TDocumentSession session{platform, options, dir.File("zerevuviv.EXE")};
};

}  // namespace zerevuviv
