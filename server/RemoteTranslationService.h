// The outside vendor's SOAP 1.2 translation service: the pairs it takes, its language codes, one call per sentence.
#pragma once

#include "text/TranslationRequest.h"

#include <string>
#include <string_view>

namespace server {

// en to ko, ja to en, ja to ko, ko to en and ko to ja; codes compared exactly.
bool IsRemoteServicePair(std::u16string_view source, std::u16string_view target);

// "en" -> "E", "ja" -> "J", "ko" -> "K"; every other code unchanged.
std::u16string RemoteServiceLanguageCode(std::u16string_view code);

// The SOAP 1.2 "QZETrans" request for one sentence, with the codes already mapped.
std::u16string BuildRemoteServiceRequest(std::u16string_view sourceCode, std::u16string_view targetCode,
                                         std::u16string_view text);

inline constexpr const char* kRemoteServicePath = "QZETrans/Service.asmx";
inline constexpr std::u16string_view kRemoteServiceFailureText = u"unknown error";

// One call of the service for the request's pair: the text of "QZETransResult" (empty when the answer
// has none), or "unknown error" when the call or the reading of its answer failed. Never throws.
std::u16string RemoteServiceTranslate(text::TranslationRequest& request, std::u16string_view text);

}  // namespace server
