// Blank tests on a text: leading blanks by the platform's classification and by a language's whitespace set.
#pragma once

#include "text/LanguageSyntax.h"

#include <string_view>

namespace text {

// The index of the first character that is neither a platform blank nor in the syntax's whitespace set.
int CountLeadingBlanks(std::u16string_view text, const LanguageSyntax& syntax);

// Whether the text is blank for the language of the code (an empty text is).
bool IsBlankText(std::string_view code, std::u16string_view text);

}  // namespace text
