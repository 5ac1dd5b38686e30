// Percent-encoding and decoding of URL parts, on bytes and on wide text through the system code page.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Keeps A-Z, a-z, 0-9 and "-_!*'()"; every other byte becomes "%" and two lower-case hexadecimal digits.
std::string URLEncode(std::string_view bytes);

// "%" and the two characters after it become one byte; "+" stays "+".
std::string URLDecode(std::string_view text);

// The same on wide text, encoded as bytes of the system code page.
std::u16string URLEncodeW(std::u16string_view text);
std::u16string URLDecodeW(std::u16string_view text);

}  // namespace text
