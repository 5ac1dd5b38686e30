// Whether a language pair belongs to the outside Google service: one of its languages is beyond the engines'
// main list.
#pragma once

#include <string_view>

namespace server {

bool IsGoogleLanguagePair(std::u16string_view source, std::u16string_view target);

}  // namespace server
