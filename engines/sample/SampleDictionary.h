// The sample engine's dictionary work: its features text, the echoed answers, its user dictionaries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sample_engine {

// The features text of a dictionary class: one "Features" element holding the escaped feature elements
// (vendor "Sample", the two support letters, user dictionaries creatable and deletable, one top-level
// feature naming the pair, one feature list, one technical dictionary, and each user dictionary).
std::u16string FeaturesText(std::u16string_view alternateWord, std::u16string_view browsing,
                            std::u16string_view source, std::u16string_view target,
                            const std::vector<std::u16string>& userDictionaries);

// "{name}" followed by the text: what the echoing dictionary calls answer.
std::u16string Echo(std::u16string_view className, std::u16string_view text);

// One browse result: an "Entry" element numbered from 1 holding the escaped search text.
std::u16string BrowseResult(std::size_t number, std::u16string_view search);

// The dictionary information: a "Dictionaries" element with one "UD" per user dictionary.
std::u16string DictionaryInfoText(const std::vector<std::u16string>& userDictionaries);

// The user dictionaries of one class, process-wide and in creation order. Create refuses an empty or
// existing name, Delete an unknown one.
bool CreateUserDictionary(std::u16string_view className, std::u16string_view name);
bool DeleteUserDictionary(std::u16string_view className, std::u16string_view name);
std::vector<std::u16string> UserDictionaries(std::u16string_view className);

}  // namespace sample_engine
