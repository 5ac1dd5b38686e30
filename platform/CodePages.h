// Conversion between Windows code pages and UTF-16, and the system ("ANSI") code page.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr int CP_UTF8 = 65001;

// The system code page: 65001 unless the environment variable WENDLEMARK_ACP names another number.
int SystemCodePage();

// Whether a converter for the code page is known here.
bool IsCodePageKnown(int codePage);

// Bytes to UTF-16; invalid bytes become U+FFFD. Unknown code pages give an empty text.
std::u16string MultiByteToWide(int codePage, std::string_view bytes);

// UTF-16 to bytes; characters the code page cannot hold become "?". Unknown code pages give an empty text.
std::string WideToMultiByte(int codePage, std::u16string_view text);

}  // namespace platform
