// Conversion between Windows code pages and UTF-16, and the system ("ANSI") code page.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int CP_UTF8 = 65001;

// The system code page: 65001 unless the environment variable WENDLEMARK_ACP names another number.
int SystemCodePage();

// Whether a converter for the code page is known here.
bool IsCodePageKnown(int codePage);

// Every code page that has a converter here, in ascending order.
std::vector<int> KnownCodePages();

// Bytes to UTF-16; invalid bytes become U+FFFD. Unknown code pages give an empty text.
std::u16string MultiByteToWide(int codePage, std::string_view bytes);

// UTF-16 to bytes; characters the code page cannot hold become "?". Unknown code pages give an empty text.
std::string WideToMultiByte(int codePage, std::u16string_view text);

// The same conversions into a caller's buffer, as the Windows calls without flags do: the count of units
// written, or 0 when the code page is unknown or the output does not fit. Nothing is ever thrown.
std::size_t MultiByteToWide(int codePage, std::string_view bytes, std::span<char16_t> output);
std::size_t WideToMultiByte(int codePage, std::u16string_view text, std::span<char> output);

// Whether the byte starts a two-byte character in a double-byte code page (932, 936, 949, 950, 1361);
// false for every other code page.
bool IsDbcsLeadByte(int codePage, unsigned char byte);

}  // namespace platform
