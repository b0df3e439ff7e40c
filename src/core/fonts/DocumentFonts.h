// The parts of the open document that font loading works on, by reference:
// the file (its units, magnification and name; the generator closes its
// reader), the font tables, the loaders' storage, the settings, the glyphs
// set aside for a reload, and the way out when loading fails. The document
// hands this view to the loaders; the view itself holds nothing.
#pragma once

#include "base/DocumentError.h"
#include "base/DviFile.h"
#include "base/Messenger.h"
#include "fonts/FontLoaderScratch.h"
#include "fonts/FontSettings.h"
#include "fonts/FontTables.h"
#include "fonts/SetAsideGlyphs.h"
#include "options/ViewerOptions.h"

namespace zerevuviv {

struct TDocumentFonts {
  const TViewerOptions& options;
  TMessenger& messenger;
  TFailurePath& failure;
  TDviFile& File;
  TFontTables& Fonts;
  TFontLoaderScratch& Loader;
  TFontSettings& Settings;
  TSetAsideGlyphs& SetAside;
};

}  // namespace zerevuviv
