/*
 * Carries colour across page boundaries in two passes over the same specials. For each page the
 * prescan calls StartPageColours, ScanColourSpecial for the specials it meets, then
 * FinishPageColours, leaving a starting stack node and paper per page. The interpreter later
 * restores these in BeginPageColours and turns stack changes into Ink items. Both passes work on
 * the one ColourStack of the page state, so each must start it anew for a page.
 */
#include "dvi/ColourHandler.h"

#include "dvi/ColourSpecial.h"
#include "dvi/PageInterpreter.h"

namespace zerevuviv {

namespace {

// Changes the stack as the command says; false for a background.
bool ApplyToStack(TColourStack& stack, const TColourCommand& command) {
  switch (command.kind) {
    // A push without a colour repeats the top, which keeps pushes and pops paired.
    case TColourCommandKind::Push: stack.Push(command.colour.value_or(stack.Top())); return true;
    case TColourCommandKind::Pop: stack.Pop(); return true;
    case TColourCommandKind::Set:
      if (command.colour) stack.Reset(*command.colour);
      return true;
    case TColourCommandKind::Background: return false;
  }
  return false;
}

void AppendColourItem(TDviDocument& document, TItemType type, TRgbColor colour) {
  TDisplayItem item;
  item.type = type;
  item.ref = PackRgb(colour);
  AppendItem(document, item);
}

}  // namespace

void StartPageColours(TDviDocument& document, int page) {
  TDocumentColours& colours = document.Page.Colours;
  if (colours.pages.size() != document.File.PageCount) colours.pages.assign(document.File.PageCount, TPageColourStart{});
  if (page == 0) {
    // Page 0 starts a new scan: only node 0 is kept, and the first page starts from it.
    colours.nodes.resize(1);
    colours.scanPaper = WhitePaper;
    colours.scanNode = 0;
    colours.used = false;
  }
  colours.scanning = std::size_t(page);
  colours.pages[std::size_t(page)] = TPageColourStart{colours.scanNode, colours.scanPaper};
  document.Page.ColourStack.Start(colours.nodes, colours.scanNode);
}

void FinishPageColours(TDviDocument& document) {
  TDocumentColours& colours = document.Page.Colours;
  // The node recorded here is where the next page starts, so a colour still pushed at the end of
  // this page stays in force there.
  colours.scanNode = document.Page.ColourStack.Record(colours.nodes);
}

// Makes the same two tests as BeginPageColours. The ink is read from the live stack, so the count
// fits the page start only while no special of the page has changed that stack.
std::size_t PageStartColourItems(const TDviDocument& document) {
  const TDocumentColours& colours = document.Page.Colours;
  return std::size_t(colours.scanPaper != WhitePaper) + std::size_t(document.Page.ColourStack.Top() != BlackInk);
}

bool ScanColourSpecial(TDviDocument& document, const std::string& text) {
  const std::optional<TColourCommand> command = ParseColourSpecial(text);
  if (!command) return false;
  TDocumentColours& colours = document.Page.Colours;
  colours.used = true;
  if (!ApplyToStack(document.Page.ColourStack, *command) && command->colour) {
    // The last background of a page is its paper, from its top.
    colours.scanPaper = *command->colour;
    if (colours.scanning < colours.pages.size()) colours.pages[colours.scanning].paper = colours.scanPaper;
  }
  return true;
}

// Starts from the recorded node, so a page can be begun without walking the pages before it.
void BeginPageColours(TDviDocument& document, int page) {
  const TPageColourStart start = document.Page.Colours.PageStart(page);
  document.Page.ColourStack.Start(document.Page.Colours.nodes, start.node);
  if (start.paper != WhitePaper) AppendColourItem(document, TItemType::Paper, start.paper);
  const TRgbColor ink = document.Page.ColourStack.Top();
  if (ink != BlackInk) AppendColourItem(document, TItemType::Ink, ink);
}

bool PlaceColourSpecial(TDviDocument& document, const std::string& text) {
  const std::optional<TColourCommand> command = ParseColourSpecial(text);
  if (!command) return false;
  // A background adds nothing here, as the prescan has already made it the paper set at the page
  // start.
  if (ApplyToStack(document.Page.ColourStack, *command))
    AppendColourItem(document, TItemType::Ink, document.Page.ColourStack.Top());
  return true;
}

}  // namespace zerevuviv
