// Reading decimal numbers out of element and option texts.
#pragma once

#include <string_view>

namespace text {

// Leading blanks and a sign, then digits up to the first non-digit; no digit gives 0. Out-of-range
// values are held at the ends of int.
int ParseDecimal(std::u16string_view text);

}  // namespace text
