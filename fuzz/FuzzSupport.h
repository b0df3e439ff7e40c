// What every fuzz target shares: a silent platform, a scratch directory for
// the files the core reads, and the opening of a document the way the viewer
// does it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dvi/DviDocument.h"
#include "platform/Platform.h"

namespace zerevuviv {

// Shows nothing (unless ZEREVUVIV_FUZZ_SHOW is set in the environment, for
// looking at what one input does) and starts nothing. Questions are answered
// yes and no in turn, so that both answers of every warning are taken.
class TSilentPlatform : public TPlatform {
 public:
  TBoxAnswer MessageBox(const std::string& text, const std::string& caption, TBoxIcon icon,
                        TBoxButtons buttons) override;
  void SetTitle(const std::string& title) override { title_ = title; }
  std::string Title() const override { return title_; }
  // 2, "file not found": a target never runs another program.
  int StartProgram(const std::vector<std::string>& argv) override;

 private:
  bool nextYes_ = true;
  std::string title_;
};

// This process's own directory under $TMPDIR (or /dev/shm, or /tmp), made
// on first use and removed when the process ends. Without a trailing "/".
const std::string& ScratchDir();
// ScratchDir() + "/" + name, with the directories of `name` made.
std::string ScratchPath(const std::string& name);

// Writes the bytes to `path`, replacing the file; aborts when that fails,
// since a target that reads stale input finds nothing.
void WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size);
void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Gives every PK glyph record of the prescanned document a small size, a
// reference point, an advance and a bitmap that depend on its code, as the
// font loader would without reading a font file.
void SizeGlyphsByCode(TDviDocument& document);

// Interprets every page of the open document, in order, and draws each into
// a small image at a grey and at a full zoom, as the page view would show a
// part of it; stops at the first failure (the document is then closed).
void InterpretAndDrawAllPages(TDviDocument& document);

// The document file at `path` opened, prescanned and every page interpreted
// and drawn, with SizeGlyphsByCode in place of the font loader.
void OpenAndDrawWithoutFonts(const std::string& path);

}  // namespace zerevuviv
