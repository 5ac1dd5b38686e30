// Helpers shared by the text tests: UTF-8 views of wide text and of token lists, for readable failures.
#pragma once

#include "platform/CodePages.h"
#include "text/SyntaxToken.h"

#include <string>
#include <string_view>
#include <vector>

namespace text::testing {

inline std::string Utf8(std::u16string_view text)
{
    return platform::WideToMultiByte(platform::CP_UTF8, text);
}

inline std::u16string Wide(std::string_view utf8)
{
    return platform::MultiByteToWide(platform::CP_UTF8, utf8);
}

inline std::vector<std::string> Pieces(std::u16string_view text, const std::vector<SyntaxToken>& tokens)
{
    std::vector<std::string> pieces;
    for (const SyntaxToken& token : tokens) {
        pieces.push_back(Utf8(text.substr(token.offset, token.length)));
    }
    return pieces;
}

}  // namespace text::testing
