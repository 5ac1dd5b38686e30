// Element text found by searching for its exact start and end tags.
#include "text/ElementReading.h"

namespace text {
namespace {

// Both tags are built as exact strings, so case counts and the first end tag after the start tag
// closes the element, even when the same element is nested: tag "a" in "<a>x<a>y</a></a>" gives
// "x<a>y" and position 3.
template <typename Char>
std::basic_string<Char> FindElementText(std::basic_string_view<Char> text, std::basic_string_view<Char> tag,
                                        std::ptrdiff_t& position)
{
    std::basic_string<Char> startTag;
    startTag.reserve(tag.size() + 3);
    startTag += Char('<');
    startTag += tag;
    startTag += Char('>');
    // A negative position becomes one past the size, which the next line treats as nothing found,
    // so a -1 from an earlier call can be passed back.
    const std::size_t from = position < 0 ? text.size() + 1 : static_cast<std::size_t>(position);
    const std::size_t start = from > text.size() ? std::basic_string_view<Char>::npos : text.find(startTag, from);
    if (start == std::basic_string_view<Char>::npos) {
        position = -1;
        return {};
    }
    const std::size_t contentStart = start + startTag.size();
    // Set before the end tag is looked for, so callers can tell an unclosed element (position 0 or
    // more) from no element (-1).
    position = static_cast<std::ptrdiff_t>(contentStart);
    std::basic_string<Char> endTag;
    endTag.reserve(tag.size() + 3);
    endTag += Char('<');
    endTag += Char('/');
    endTag += tag;
    endTag += Char('>');
    const std::size_t end = text.find(endTag, contentStart);
    if (end == std::basic_string_view<Char>::npos) {
        return {};
    }
    return std::basic_string<Char>(text.substr(contentStart, end - contentStart));
}

}  // namespace

bool LocalNameEquals(std::u16string_view elementName, std::u16string_view localName)
{
    // Cuts at the first colon alone: "a:b:c" is compared as "b:c".
    if (const std::size_t colon = elementName.find(u':'); colon != std::u16string_view::npos) {
        elementName.remove_prefix(colon + 1);
    }
    return elementName == localName;
}

std::u16string GetElementText(std::u16string_view text, std::u16string_view tag, std::ptrdiff_t& position)
{
    // Too short to hold even an empty element of that name.
    if (text.size() < 2 * tag.size() + 5) {
        // The 5 counts the brackets and slash of both tags: "<UD></UD>" has 2 * 2 + 5 = 9
        // characters.
        position = -1;
        return {};
    }
    return FindElementText(text, tag, position);
}

std::u16string GetElementTextW(std::u16string_view text, std::u16string_view tag)
{
    // The position is dropped, so a missing element and an empty one look the same to the caller.
    std::ptrdiff_t position = 0;
    return GetElementText(text, tag, position);
}

std::string GetElementTextA(std::string_view text, std::string_view tag, std::ptrdiff_t& position)
{
    return FindElementText(text, tag, position);
}

std::string GetElementTextA(std::string_view text, std::string_view tag)
{
    std::ptrdiff_t position = 0;
    return GetElementTextA(text, tag, position);
}

std::u16string StripQuotes(std::u16string_view text)
{
    // A lone quote is kept as text.
    if (text.size() < 2) {
        return std::u16string(text);
    }
    if (text.front() == u'"') {
        text.remove_prefix(1);
    }
    // Each end is tested by itself, so an unmatched quote goes too.
    if (!text.empty() && text.back() == u'"') {
        text.remove_suffix(1);
    }
    return std::u16string(text);
}

}  // namespace text
