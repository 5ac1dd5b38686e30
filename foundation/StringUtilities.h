// Small helpers on narrow and wide strings: case, replacement, search and placeholder filling.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace foundation {

// ASCII letters to lower case; every other character stays.
void ToLowerInPlace(std::string& text);
void ToLowerInPlace(std::u16string& text);

// Replaces every occurrence of search, going on after each inserted replacement; an empty search changes nothing.
void UtilReplaceAll(std::string& text, std::string_view search, std::string_view replacement);

std::string AppendChar(std::string text, char character);

// The first position of pattern in text without regard to the case of ASCII letters; npos when there is
// none or either is empty.
std::size_t FindNoCase(std::string_view text, std::string_view pattern);

// Just after the first character of text that occurs in set, or null.
const char* FindOneOf(const char* text, const char* set);

// Fills "<1>" to "<9>" with the texts in argument order ("<1>" takes the first). A placeholder without a
// text, and every other "<", stays as written.
std::string FormatPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> texts);

std::string IntToString(int value);

// Whether the document type names a word-processor file ("doc", "wpd", "wps", in any case).
bool IsTextDocumentType(std::string_view type);

}  // namespace foundation
