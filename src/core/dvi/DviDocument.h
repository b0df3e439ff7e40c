// The open document, in the parts its operations take: the file and page
// table, the font tables, the state of the page being walked, the font
// loaders' working storage and the glyphs kept across a reload; beside them
// what outlives every document (options, messenger, the font settings).
// One instance per session; CloseDocument gives it fresh parts.
#pragma once

#include <functional>
#include <string>

#include "base/DocumentError.h"
#include "base/DviFile.h"
#include "base/Messenger.h"
#include "dvi/PageState.h"
#include "fonts/DocumentFonts.h"
#include "fonts/FontLoaderScratch.h"
#include "fonts/FontSettings.h"
#include "fonts/FontTables.h"
#include "fonts/SetAsideGlyphs.h"
#include "options/ViewerOptions.h"

namespace zerevuviv {

class TDviDocument final : public TFailurePath {
 public:
  TDviDocument(TViewerOptions& options, TMessenger& messenger, std::string programPath = std::string())
      : options(options), messenger(messenger) {
    Settings.programPath = std::move(programPath);
  }
  TDviDocument(const TDviDocument&) = delete;
  TDviDocument& operator=(const TDviDocument&) = delete;

  // The failure path: CloseDocument, then the message unless it is empty.
  void CloseAndShow(const TMessage& message) override;
  // What the font loaders work on.
  operator TDocumentFonts() {
    return TDocumentFonts{options, messenger, *this, File, Fonts, Loader, Settings, SetAside};
  }

  TViewerOptions& options;
  TMessenger& messenger;
  TFontSettings Settings;

  bool IsOpen = false;
  TDviFile File;
  TFontTables Fonts;
  TPageState Page;
  TPsDocument PostScript;  // the prologue and page colours the prescan found
  TFontLoaderScratch Loader;
  // Between SetGlyphsAside and ReleaseSetAsideGlyphs; a close keeps them.
  TSetAsideGlyphs SetAside;

  // Called first by CloseDocument: threads that still draw pages with the
  // glyph tables (zerevuviv-render -j) finish there before anything is freed.
  std::function<void()> BeforeClose;
};

// Frees everything of the open document: each part becomes a fresh one,
// carrying over the ziti in force, which outlives the document, and setting
// Mag to the options' MagOverride. Settings and SetAside stay as they are. Safe
// on a closed document.
void CloseDocument(TDviDocument& document);

}  // namespace zerevuviv
