#pragma once
// The note text of PLAY turned into a play string for the note generator.
// Each pair of characters is one note: a note number and a duration, both
// read as hex digits (anything else counts as 0). note 0 is the rest "I0", an
// instrument change that sounds nothing for its duration.

#include <string>
#include <string_view>

// The white keys C4..C7, entries 1..22.
extern const char *const NoteNames[23];

// The play string for the first 2 * n characters of `text`, transposed by
// `keyOffset` white keys. Example: "1A3A5C", 3, 0 gives
// "C4;120,120;E4;120,120;G4;144".
std::string playNotes(std::u32string_view text, int n, int keyOffset);
