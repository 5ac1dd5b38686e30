// The languages that identification knows: their order, and how their text is folded and cut into n-grams.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace text {

struct LanguageTableEntry {
    std::string localeName;
    bool caseFold = false;  // fold with the single-byte lower-casing of Windows code page 1252
    int wordMode = 3;       // n-gram length: 1 = single characters, 3 = trigrams
};

// The identifier's languages, in the order its models are kept.
std::span<const std::string> IdentifierLanguages();

// The row of a code, or null when the table has none.
const LanguageTableEntry* FindLanguageTableEntry(std::string_view code);

// The row's word mode, 3 for a code without a row.
int GetWordMode(std::string_view code);

}  // namespace text
