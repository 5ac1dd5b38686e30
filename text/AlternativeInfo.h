// One alternative translation of a word, in the "AlternativesInfo" element of the alternative-word commands.
#pragma once

#include "text/Correspondence.h"

#include <string>
#include <string_view>

namespace text {

struct AlternativeInfo {
    std::u16string sourceText;
    std::u16string translation;
    Correspondence correspondence;
    int index = 0;
    std::u16string intermediateTranslation;

    // Fills the record from the text of an "AlternativesInfo" element.
    void FromXML(std::u16string_view text);
    // The "AlternativesInfo" element; source text and translation are escaped, the rest written as it is.
    std::u16string ToXML() const;
};

}  // namespace text
