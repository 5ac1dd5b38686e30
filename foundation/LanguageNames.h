// Display names of language codes in the UI languages, language-pair keys and names, and subject-domain codes.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

// The name of a language code in the current UI language; an unknown code (compared exactly, with case)
// comes back unchanged.
std::u16string LanguageDisplayName(std::u16string_view code);

// "English to French" and its forms in the other UI languages, from the two codes' display names.
std::u16string LanguagePairDisplayName(std::u16string_view source, std::u16string_view target);

// The key "source to target" of a language pair, narrow and wide, of codes of any length.
std::string MakeLanguagePairKey(std::string_view source, std::string_view target);
std::u16string MakeLanguagePairKey(std::u16string_view source, std::u16string_view target);

// The source is the text before the key's first blank, the target the text after its last blank. Without a
// blank the outputs keep what they held; either output may be null.
void SplitLanguagePairKey(std::string_view key, std::string* source, std::string* target);
void SplitLanguagePairKey(std::u16string_view key, std::u16string* source, std::u16string* target);

// The display name of the pair that a key names.
std::u16string LanguagePairKeyDisplayName(std::u16string_view key);
std::u16string LanguagePairKeyDisplayName(std::string_view key);

// The key in the system code page with "_s" or "_t" after "en to zh" and "zh to en" (simplified or
// traditional Chinese), then "_" and the dictionary name: "en to zh_s_Law".
std::string MakeLanguagePairConfigName(std::u16string_view source, std::u16string_view target, bool simplified,
                                       std::u16string_view dictionaryName);

// The engine's code for a subject display name in the pair's subject table (Japanese to English, or any
// pair with Chinese), else the subject lower-cased.
std::u16string SubjectDomainCode(std::u16string_view source, std::u16string_view target,
                                 std::u16string_view subject);

}  // namespace foundation
