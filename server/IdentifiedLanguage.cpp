// The rule that decides between an identified and a requested source language.
#include "server/IdentifiedLanguage.h"

#include "platform/CodePages.h"

#include <algorithm>

namespace server {

bool IdentifiedLanguageOverrides(const text::LanguageIdentification& result, std::u16string_view requestedLanguage)
{
    // An identification that found nothing must not empty the source language.
    if (result.code.empty()) {
        return false;
    }
    const std::string requested = platform::WideToMultiByte(platform::SystemCodePage(), requestedLanguage);
    if (result.code == requested) {
        return false;
    }
    if (result.confidence <= 1 || requested.empty()) {
        return true;
    }
    auto candidate = std::find_if(result.candidates.begin(), result.candidates.end(),
                                  [&](const text::LanguageCandidate& entry) { return entry.code == requested; });
    if (candidate == result.candidates.end()) {
        return true;
    }
    return text::ClassifyConfidence(candidate->ratio, result.processedLength) <= 2;
}

}  // namespace server
