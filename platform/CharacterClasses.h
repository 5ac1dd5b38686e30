// Classification of UTF-16 code units (letters, digits, blanks, controls) through ICU.
#pragma once

namespace platform {

bool IsAlpha(char16_t c);
bool IsDigit(char16_t c);
// Blanks of the wide-character classification: Unicode space separators and the ASCII blanks TAB to CR.
bool IsSpace(char16_t c);
bool IsControl(char16_t c);

}  // namespace platform
