// The Translate request that a client posts to the "Translation" command: parameters, ticket, source text
// and option elements in the SOAP body and envelope.
#pragma once

#include <string>
#include <string_view>

namespace webaccess {

// The namespace of the request's "t" elements, the same for every client and server of the system.
inline constexpr std::u16string_view kTranslateNamespace = u"xmlns:t='urn:wendlemark:translator'";
inline constexpr std::u16string_view kTranslatePrefix = u"t";

// "<t:sourceLang>", "<t:targetLang>", "<t:uiLang>" (the current UI language's code) and, when options is
// not empty, "<t:Options>", each ended by a line feed. No value is escaped.
std::u16string BuildTranslateParameters(std::u16string_view sourceLanguage, std::u16string_view targetLanguage,
                                        std::u16string_view options);

// The whole request document, without XML declaration. The source text goes in as given: callers escape it
// when it must read back as the same text.
std::u16string BuildRemoteTranslateRequest(std::u16string_view sourceLanguage, std::u16string_view targetLanguage,
                                           std::u16string_view ticket, std::u16string_view sourceText,
                                           std::u16string_view options);

// "<t:Option Name=\"name\">value</t:Option>"; neither text is escaped. Options text is a run of these.
std::u16string FormatOptionElement(std::u16string_view name, std::u16string_view value);
// The option with the value "1" or "0".
std::u16string FormatBoolOptionElement(std::u16string_view name, bool flag);
// The "HTML" option.
std::u16string FormatHtmlOptionElement(bool flag);

}  // namespace webaccess
