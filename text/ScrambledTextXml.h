// The XML writing form of scrambled text: escaped like any text, with every unit XML cannot carry as a reference.
#pragma once

#include <string>
#include <string_view>

namespace text {

// "&", "<" and ">" become entities; U+0000 and the other C0 controls but TAB, LF and CR, lone surrogates,
// U+FFFE and U+FFFF become "&#xHHHH;" (four upper-case hexadecimal digits), so that any scrambled text
// travels inside a UTF-8 XML answer and reads back unit for unit. Surrogate pairs stay as they are.
std::u16string EscapeScrambledText(std::u16string_view scrambled);

}  // namespace text
