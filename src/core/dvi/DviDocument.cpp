/*
 * Closing replaces the document's parts with default-built ones, and CloseAndShow does so before
 * it reports its message.
 */
#include "dvi/DviDocument.h"

namespace zerevuviv {

void CloseDocument(TDviDocument& document) {
  if (document.BeforeClose) document.BeforeClose();
  // Taken before Page is replaced and put back afterwards, since the fresh TPageState would lose
  // it.
  const std::uint8_t ziti = document.Page.CurrentZiti;
  document.File = TDviFile();
  document.File.Mag = std::uint32_t(document.options.MagOverride);
  document.Fonts = TFontTables();
  document.Page = TPageState();
  document.PostScript = TPsDocument();
  document.Page.CurrentZiti = ziti;
  document.Loader = TFontLoaderScratch();
  document.IsOpen = false;
}

void TDviDocument::CloseAndShow(const TMessage& message) {
  CloseDocument(*this);
  if (!message.Empty()) messenger.ShowError(message);
}

}  // namespace zerevuviv
