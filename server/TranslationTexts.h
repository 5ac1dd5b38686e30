// The localised texts of translation request handling: refusals, warnings and information of the ready answers.
#pragma once

#include <string>
#include <string_view>

namespace server {

// Each takes a UI-language number; numbers without a text of their own get English. Texts with "%s" are
// templates for foundation::FormatMessageText.
std::u16string_view UnknownSourceLanguageText(int uiLanguage);
std::u16string_view UnknownTargetLanguageText(int uiLanguage);
std::u16string_view LanguageNotAllowedText(int uiLanguage);  // %s: the pair's display name
std::u16string_view PairNotSupportedText(int uiLanguage);    // %s: the pair's display name
std::u16string_view SameLanguageText(int uiLanguage);        // %s: the language's display name
std::u16string_view UnexpectedFailureText(int uiLanguage);
std::u16string_view DictionaryRefusedText(int uiLanguage);
// A failed conversion of a PDF document, and of a word-processor document.
std::u16string_view PdfConversionText(int uiLanguage);
std::u16string_view WordProcessorConversionText(int uiLanguage);
// The refusal of a translation for a pair that no engine serves.
std::u16string_view UnknownLanguagePairText(int uiLanguage);

}  // namespace server
