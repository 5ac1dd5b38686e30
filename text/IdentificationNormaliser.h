// The normalisation of text before it is cut into n-grams for language identification.
#pragma once

#include "text/LanguageTable.h"

#include <string>
#include <string_view>
#include <vector>

namespace text {

// The single-byte lower-casing of Windows code page 1252, applied to the character's low byte when it is
// above U+00FF (so U+0142 becomes U+0062). A fixed mapping: no process-wide locale is involved.
char16_t LowerCase1252(char16_t c);

// Builds the normalised text of one language-table row: characters up to U+0040, U+005B to U+0060 and
// U+007B to U+007F are blanks; the others are folded when the row asks for it. For a row of n-grams longer
// than one character, words are separated by single blanks with one blank before and after (`padded` set);
// otherwise blanks are dropped. Model building uses this with the row that identification will use.
void NormaliseWithEntry(std::u16string_view text, const LanguageTableEntry& entry, std::u16string& normalised,
                        bool& padded);

// Runs the script pre-filter (filling `candidates`). When `allowDecide` is set and the pre-filter decided,
// answers its code and leaves `normalised` untouched; otherwise normalises with the row of the pre-filter's
// code and answers an empty code.
std::string NormaliseForIdentification(std::u16string_view text, std::u16string& normalised, bool& padded,
                                       bool allowDecide, std::vector<std::string>& candidates);

}  // namespace text
