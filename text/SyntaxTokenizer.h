// Cutting a text into contiguous syntax tokens (words, one-character punctuation, whitespace runs).
#pragma once

#include "text/LanguageSyntax.h"
#include "text/SyntaxToken.h"

#include <string_view>
#include <vector>

namespace text {

// Replaces tokens with the tokens of the text; true when an abbreviation sign or a separator was met.
bool TokenizeText(const LanguageSyntax& syntax, std::u16string_view text, std::vector<SyntaxToken>& tokens);

}  // namespace text
