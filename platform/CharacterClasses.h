// Unicode character classes (letters, digits) for code points, as the wide-character classification tells them.
#pragma once

namespace platform {

// A letter of any script (general category L).
bool IsLetter(char32_t codePoint);

// A decimal digit of any script (general category Nd).
bool IsDigit(char32_t codePoint);

}  // namespace platform
