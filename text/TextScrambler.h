// A reversible rearrangement and shift of UTF-16 code units that hides "Encrypt" texts from casual view.
#pragma once

#include <cstdint>
#include <string>

namespace text {

// The constants that client and server share; they come from the server's settings.
struct ScramblerKey {
    std::uint16_t checksumModulus;  // M: positive
    int repetitions;                // R: how often the middle steps repeat
    std::uint16_t finalShift;       // K
};

// Scrambles in place; the result is one code unit longer and may hold any 16-bit value.
void ScrambleText(std::u16string& text, const ScramblerKey& key);

// Undoes ScrambleText; a text shorter than two code units is left as it is.
void UnscrambleText(std::u16string& text, const ScramblerKey& key);

}  // namespace text
