// Conversion between wide text and narrow text in the system code page, for the narrow forms of this library.
#pragma once

#include "foundation/CodePageConversion.h"

#include <string>
#include <string_view>

namespace text {

// Narrow text ends at its first NUL byte, as a converted C string would.
inline std::u16string AnsiToWide(std::string_view narrow)
{
    if (std::size_t nul = narrow.find('\0'); nul != std::string_view::npos) {
        narrow = narrow.substr(0, nul);
    }
    return foundation::AnsiToWide(std::string(narrow));
}

inline std::string WideToAnsi(std::u16string_view wide)
{
    return foundation::WideToAnsi(wide);
}

}  // namespace text
