// Unicode character classes (letters, digits, blanks, controls) as the wide-character classification tells them.
#pragma once

namespace platform {

// Code points; a UTF-16 unit passes as itself, so a lone surrogate is none of these.
// A letter of any script (general category L).
bool IsAlpha(char32_t codePoint);
// A decimal digit of any script (general category Nd).
bool IsDigit(char32_t codePoint);
// Unicode space separators and the ASCII blanks TAB to CR.
bool IsSpace(char32_t codePoint);
bool IsControl(char32_t codePoint);

}  // namespace platform
