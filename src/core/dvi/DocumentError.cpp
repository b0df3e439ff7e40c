#include "dvi/DocumentError.h"

namespace zerevuviv {

const TMessage MemoryError("内存申请错", "Memory allocation error");

void CloseDocument(TDviDocument& document) {
  if (document.BeforeClose) document.BeforeClose();
  document.OutlineFont.Close();
  document.Reader.Close();
  document.PkReader.Close();
  document.Ranges.clear();
  document.Pages.clear();
  document.PkFonts.clear();
  document.DviPkFontCount = 0;
  document.VirtualFonts.clear();
  document.CcFonts.clear();
  document.PkUsedMaps.clear();
  document.PkGlyphs.Clear();
  document.PkPaths.clear();
  document.ZitiSlots.clear();
  document.DisplayList.Release();
  document.PictureNames.clear();
  document.PictureNameCapacity = 0;
  document.Stack.clear();
  document.ZitiStack.clear();
  document.PendingHanziByte = -1;
  document.GlyphBuffer.clear();
  document.GlyphBuffer.shrink_to_fit();
  document.GlyphBufferSize = 8192;
  document.GlyphMemory = 0;
  document.ExpandedPkTemplate.clear();
  document.OutlineWorkArea.clear();
  document.OutlineWorkArea.shrink_to_fit();
  document.OutlineIndex.clear();
  document.OutlineIndex.shrink_to_fit();
  document.SlotCellSizes.clear();
  document.PageCount = 0;
  document.Mag = std::uint32_t(document.options.MagOverride);
  document.IsOpen = false;
}

void DocumentError(TDviDocument& document, const TMessage& message) {
  CloseDocument(document);
  if (!message.Empty()) document.messenger.ShowError(message);
  throw TDocumentFailure{};
}

}  // namespace zerevuviv
