// The scrambler's primitive steps and their order in both directions.
#include "text/TextScrambler.h"

#include <utility>

namespace text {
namespace {

// Scrambling permutes the code units, adds a checksum of the text to each, appends that checksum
// and shifts the whole by a fixed amount; unscrambling runs the inverse steps in reverse order.
// The pair and half swaps exchange separate positions, so each undoes itself, while the
// interleaving swaps overlap and need a second function that runs them the other way. Both
// directions need the same key.
void SwapAdjacentPairs(std::u16string& t)
{
    const std::size_t half = t.size() / 2;
    for (std::size_t i = 0; i < half; i += 2) {
        std::swap(t[i], t[i + 1]);
    }
}

void SwapHalves(std::u16string& t)
{
    // With size 0 the subtraction below would wrap to a huge bound.
    if (t.empty()) {
        return;
    }
    const std::size_t h = (t.size() - 1) / 2;
    for (std::size_t i = 0; i < h; ++i) {
        std::swap(t[i], t[i + h + 1]);
    }
}

void InterleaveSwapDescending(std::u16string& t)
{
    // The swaps share positions, so their order matters: "abcd" becomes "adcb", then "dacb".
    for (std::size_t n = t.size() / 2; n-- > 0;) {
        std::swap(t[n], t[2 * n + 1]);
    }
}

void InterleaveSwapAscending(std::u16string& t)
{
    const std::size_t half = t.size() / 2;
    for (std::size_t n = 0; n < half; ++n) {
        std::swap(t[n], t[2 * n + 1]);
    }
}

void ShiftCodeUnits(std::u16string& t, std::uint16_t d)
{
    for (char16_t& unit : t) {
        unit = static_cast<char16_t>(static_cast<std::uint16_t>(unit + d));
    }
}

}  // namespace

void ScrambleText(std::u16string& text, const ScramblerKey& key)
{
    if (text.empty()) {
        return;
    }
    std::uint32_t sum = 0;
    for (char16_t unit : text) {
        sum += unit;
    }
    const auto checksum = static_cast<std::uint16_t>(sum % key.checksumModulus);
    SwapAdjacentPairs(text);
    SwapHalves(text);
    for (int i = 0; i < key.repetitions; ++i) {
        SwapAdjacentPairs(text);
        SwapHalves(text);
    }
    InterleaveSwapDescending(text);
    ShiftCodeUnits(text, checksum);
    // Appended between the two shifts, so the checksum carries only finalShift and can be read
    // back first. With "AB", modulus 100, no repetitions and finalShift 1, the sum 131 gives 31
    // and the result is 97, 98, 32.
    text.push_back(static_cast<char16_t>(checksum));
    ShiftCodeUnits(text, key.finalShift);
}

void UnscrambleText(std::u16string& text, const ScramblerKey& key)
{
    if (text.size() < 2) {
        return;
    }
    ShiftCodeUnits(text, static_cast<std::uint16_t>(-key.finalShift));
    const auto checksum = static_cast<std::uint16_t>(text.back());
    text.pop_back();
    ShiftCodeUnits(text, static_cast<std::uint16_t>(-checksum));
    InterleaveSwapAscending(text);
    for (int i = 0; i < key.repetitions; ++i) {
        SwapHalves(text);
        SwapAdjacentPairs(text);
    }
    SwapHalves(text);
    SwapAdjacentPairs(text);
}

}  // namespace text
