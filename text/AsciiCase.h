// ASCII-only case folding and comparison for markup names, which are ASCII by definition.
#pragma once

#include <string>
#include <string_view>

namespace text {

template <typename Char>
constexpr Char AsciiLower(Char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c + ('a' - 'A')) : c;
}

template <typename Char>
constexpr bool EqualsIgnoreAsciiCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// A copy with the ASCII letters lower-cased; positions stay the same.
inline std::u16string AsciiLowerCopy(std::u16string_view text)
{
    std::u16string result(text);
    for (char16_t& c : result) {
        c = AsciiLower(c);
    }
    return result;
}

}  // namespace text
