// Lower-casing of wide text that maps the ASCII letters only, as the runtime does in the "C" locale.
#pragma once

#include <string>

namespace text {

inline char16_t LowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

inline void LowerAsciiInPlace(std::u16string& text)
{
    for (char16_t& c : text) {
        c = LowerAscii(c);
    }
}

}  // namespace text
