#pragma once

#include <QString>

namespace veltrane::ui {

// Character codes the number boxes' key handlers see.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyPoint = 46;

// The character code a key press gives a box, as the key handler sees it: Backspace 8,
// Enter 13, a typed character its code; -1 for keys that type nothing (arrows, Delete, Tab,
// function keys), which go to the box without passing the handler.
int keyCharacterCode(int key, const QString& text);

// The number boxes' characters: Backspace, '.', the digits and Enter pass their key
// handlers; every other character is dropped.
bool isNumberBoxKey(int code);
// What a number box takes of a pasted text: its digits and points, in order.
QString numberBoxCharacters(const QString& pasted);

}  // namespace veltrane::ui
