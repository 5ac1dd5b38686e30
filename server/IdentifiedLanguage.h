// Whether a language identification should replace the source language that a request asked for.
#pragma once

#include "text/LanguageIdentification.h"

#include <string_view>

namespace server {

// True when the identified language is to be used instead of the requested one: it differs from it and
// the identification is sure, or the requested language is missing or not close among the candidates.
// Never true for an identification without a language code.
bool IdentifiedLanguageOverrides(const text::LanguageIdentification& result, std::u16string_view requestedLanguage);

}  // namespace server
