// The Google translation service (API v2, JSON answers): one call per sentence.
#pragma once

#include "text/TranslationRequest.h"

#include <string>
#include <string_view>

namespace server {

// "/language/translate/v2?key=...&q=...&source=...&target=..." with every value URL-encoded byte by
// byte; key and the three texts in UTF-8. The result holds the key: never log it unmasked.
std::string BuildGoogleTranslatePath(std::string_view key, std::string_view utf8Text, std::string_view utf8Source,
                                     std::string_view utf8Target);

// The "translatedText" of the first translation in a service answer, with its entity references
// decoded; the source text itself when the answer is empty, not JSON or without a translated text.
std::u16string ReadGoogleTranslation(std::u16string_view answer, std::u16string_view source);

// One call of the service for the request's pair with the key of the settings; the source text itself
// when the call fails in any way. Never throws.
std::u16string GoogleTranslate(const text::TranslationRequest& request, std::u16string_view text);

}  // namespace server
