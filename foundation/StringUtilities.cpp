// Small helpers on narrow and wide strings: case, replacement, search and placeholder filling.
#include "foundation/StringUtilities.h"

#include <algorithm>
#include <cstring>

namespace foundation {
namespace {

// Folds case, replaces and finds text, and fills numbered placeholders. Lower-casing and the
// case-blind search both go through LowerAscii, which does not consult the locale and leaves
// characters outside A to Z alone, so the bytes of multi-byte UTF-8 characters survive.
template <typename Char>
Char LowerAscii(Char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c + ('a' - 'A')) : c;
}

}  // namespace

void ToLowerInPlace(std::string& text)
{
    std::transform(text.begin(), text.end(), text.begin(), LowerAscii<char>);
}

void ToLowerInPlace(std::u16string& text)
{
    std::transform(text.begin(), text.end(), text.begin(), LowerAscii<char16_t>);
}

// Neither search nor replacement may view into text itself, since the text is changed while both
// are still in use.
void UtilReplaceAll(std::string& text, std::string_view search, std::string_view replacement)
{
    // An empty search would match at each position and the loop would not end.
    if (search.empty()) {
        return;
    }
    // Searching on behind the inserted text keeps a replacement that contains the search from
    // being replaced again: "a" to "aa" turns "aba" into "aabaa".
    for (std::size_t at = text.find(search); at != std::string::npos;
         at = text.find(search, at + replacement.size())) {
        text.replace(at, search.size(), replacement);
    }
}

std::string AppendChar(std::string text, char character)
{
    text.push_back(character);
    return text;
}

std::size_t FindNoCase(std::string_view text, std::string_view pattern)
{
    // std::search reports an empty pattern as found at the start, so this test is what makes it
    // npos.
    if (text.empty() || pattern.empty() || pattern.size() > text.size()) {
        return std::string_view::npos;
    }
    auto equal = [](char a, char b) { return LowerAscii(a) == LowerAscii(b); };
    const auto found = std::search(text.begin(), text.end(), pattern.begin(), pattern.end(), equal);
    return found == text.end() ? std::string_view::npos : static_cast<std::size_t>(found - text.begin());
}

// Both arguments must be null-terminated. A match on the last character gives a pointer to the
// terminator, not null.
const char* FindOneOf(const char* text, const char* set)
{
    const char* found = std::strpbrk(text, set);
    return found != nullptr ? found + 1 : nullptr;
}

std::string FormatPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> texts)
{
    std::string result;
    result.reserve(pattern.size() + 100);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The length test comes before the reads behind "<". Inserted texts are not scanned again,
        // so a "<2>" inside the first text stays as it is.
        if (pattern[i] == '<' && i + 2 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9' &&
            pattern[i + 2] == '>') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < texts.size()) {
                result.append(texts.begin()[index]);
                // Together with the loop's own step this passes the three characters of the
                // placeholder.
                i += 2;
                continue;
            }
        }
        result.push_back(pattern[i]);
    }
    return result;
}

std::string IntToString(int value)
{
    return std::to_string(value);
}

bool IsTextDocumentType(std::string_view type)
{
    std::string lower(type);
    ToLowerInPlace(lower);
    return lower == "doc" || lower == "wpd" || lower == "wps";
}

}  // namespace foundation
