// The accelerator table, the same in both languages; it always sends the
// English command numbers. Character entries react to the typed character
// (so "+" is whatever combination types a plus sign, Ctrl+O is the control
// character 15); virtual-key entries react to the key with exactly their
// modifiers (none for the keys of the original table).
#pragma once

#include <vector>

class QKeyEvent;

namespace zerevuviv {

struct TAccelerator {
  enum class Kind { Character, VirtualKey };
  Kind kind;
  int key;      // the character code, or a Qt::Key
  int command;  // English number
  int modifiers = 0;  // Qt::KeyboardModifiers of a virtual key
};

const std::vector<TAccelerator>& AcceleratorTable();

// The character a key press types as the accelerators see it: Ctrl with a
// letter gives its control code (Ctrl+O is 15), otherwise the text's one
// character; -1 when it types none (Alt held, several characters, no text).
int TypedCharacter(const QKeyEvent& event);

// The command a key press sends, 0 when it matches no entry.
int AcceleratorCommand(const QKeyEvent& event);

}  // namespace zerevuviv
