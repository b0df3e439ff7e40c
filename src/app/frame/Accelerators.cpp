/*
 * Maps key presses to command numbers through one table, built on first use. AcceleratorCommand
 * reduces an event to its typed character and its meaningful modifiers, then returns the command
 * of the first entry that matches. Character entries compare the typed character alone, while
 * virtual-key entries need the key and the exact modifiers, which lets Home and Ctrl+Home send
 * different commands.
 */
#include "frame/Accelerators.h"

#include <QKeyEvent>

#include "frame/Commands.h"

namespace zerevuviv {

namespace {

// Takes capital letters only: 'O' is the 15th letter and gives 15, the value TypedCharacter
// returns for Ctrl+O.
constexpr int ControlCode(char letter) { return letter - 'A' + 1; }

std::vector<TAccelerator> BuildTable() {
  using K = TAccelerator::Kind;
  std::vector<TAccelerator> table = {
      {K::Character, ControlCode('O'), CmOpen},
      {K::Character, ControlCode('C'), CmClose},
      {K::Character, ControlCode('P'), CmPrint},
      {K::Character, ControlCode('T'), CmOptions},
      {K::Character, ControlCode('N'), CmTrueTypeFonts},
      {K::Character, ControlCode('X'), CmQuit},
      {K::Character, ControlCode('S'), CmSelectPage},
      {K::Character, ControlCode('E'), CmEnterPageNumber},
      {K::Character, ControlCode('F'), CmFitToWindow},
      {K::Character, ControlCode('Z'), CmChangeZoom},
      {K::Character, '0', CmFitToWindow},
      {K::Character, '/', CmFind},
  };
  // The digits rely on the zoom commands being numbered in a row from CmZoom1: '3' sends CmZoom1 +
  // 2.
  for (int k = 1; k <= 9; ++k) table.push_back({K::Character, '0' + k, CmZoom1 + k - 1});
  // Beyond the original table, on characters it leaves free: the fit modes.
  for (char c : {'w', 'W'}) table.push_back({K::Character, c, CmFitWidth});
  // Characters are compared exactly, so both cases are listed. Ctrl+F is no clash: it arrives as
  // 6, not as 'f'.
  for (char c : {'f', 'F'}) table.push_back({K::Character, c, CmFitPage});
  for (char c : {'+', '=', '>', '.'}) table.push_back({K::Character, c, CmZoomIn});
  for (char c : {'-', '_', '<', ','}) table.push_back({K::Character, c, CmZoomOut});
  const std::vector<TAccelerator> virtualKeys = {
      {K::VirtualKey, Qt::Key_PageUp, CmPreviousPage}, {K::VirtualKey, Qt::Key_PageDown, CmNextPage},
      {K::VirtualKey, Qt::Key_Delete, CmZoomIn},       {K::VirtualKey, Qt::Key_Insert, CmZoomOut},
      {K::VirtualKey, Qt::Key_Home, CmTopLeft},        {K::VirtualKey, Qt::Key_End, CmBottomRight},
      {K::VirtualKey, Qt::Key_Up, CmViewportUp},       {K::VirtualKey, Qt::Key_Down, CmViewportDown},
      {K::VirtualKey, Qt::Key_Left, CmViewportLeft},   {K::VirtualKey, Qt::Key_Right, CmViewportRight},
      {K::VirtualKey, Qt::Key_F3, CmFindNext},
  };
  table.insert(table.end(), virtualKeys.begin(), virtualKeys.end());
  // Beyond the original table: a modifier with a key the table binds without
  // one, so every key above keeps its meaning.
  const std::vector<TAccelerator> modifiedKeys = {
      {K::VirtualKey, Qt::Key_Home, CmFirstPage, Qt::ControlModifier},
      {K::VirtualKey, Qt::Key_End, CmLastPage, Qt::ControlModifier},
      {K::VirtualKey, Qt::Key_Left, CmBack, Qt::AltModifier},
      {K::VirtualKey, Qt::Key_Right, CmForward, Qt::AltModifier},
      {K::VirtualKey, Qt::Key_F3, CmFindPrevious, Qt::ShiftModifier},
      {K::VirtualKey, Qt::Key_Insert, CmCopy, Qt::ControlModifier},
  };
  // Their place after the plain keys does not matter, because a plain entry has modifiers 0 and so
  // cannot match when Ctrl, Alt or Shift is held.
  table.insert(table.end(), modifiedKeys.begin(), modifiedKeys.end());
  return table;
}

// Modifiers that change what a key means; the keypad flag does not.
constexpr Qt::KeyboardModifiers MeaningfulModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

}  // namespace

const std::vector<TAccelerator>& AcceleratorTable() {
  static const std::vector<TAccelerator> table = BuildTable();
  return table;
}

int TypedCharacter(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  // Without this, Alt with a letter could fire the entry of the bare letter.
  if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return -1;
  if (modifiers & Qt::ControlModifier) {
    const int key = event.key();
    // The letter is read from the key, not from the text. Shift makes no difference here, and Ctrl
    // with anything but A to Z counts as no character, so Ctrl+0 does not send the command of '0'.
    return key >= Qt::Key_A && key <= Qt::Key_Z ? key - Qt::Key_A + 1 : -1;
  }
  const QString text = event.text();
  // A character beyond the 16-bit range takes two QChars and is refused here too.
  if (text.size() != 1) return -1;
  return text.at(0).unicode();
}

int AcceleratorCommand(const QKeyEvent& event) {
  // Masking drops the keypad flag, so PageUp on the keypad works like the separate key.
  const int modifiers = int(event.modifiers() & MeaningfulModifiers);
  // The -1 for no character equals no entry's key, so such presses can still match virtual keys
  // but not characters.
  const int character = TypedCharacter(event);
  for (const TAccelerator& entry : AcceleratorTable()) {
    // Shift is not checked for characters, since it is often needed to type them. For Ctrl+Home
    // the character is -1, the plain Home entry fails on its modifiers, and the later entry with
    // ControlModifier gives CmFirstPage.
    if (entry.kind == TAccelerator::Kind::VirtualKey ? modifiers == entry.modifiers && entry.key == event.key()
                                                     : entry.key == character)
      return entry.command;
  }
  return 0;
}

}  // namespace zerevuviv
