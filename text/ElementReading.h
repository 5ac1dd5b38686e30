// Reading simple XML by text search: element names without prefix, the text of a named element, quotes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Whether the part of elementName after its first ":" (or the whole name) equals localName, with case.
bool LocalNameEquals(std::u16string_view elementName, std::u16string_view localName);

// The text between "<tag>" and "</tag>", searching the start tag from position. Afterwards position is
// the start of that element's text, or -1 when no start tag was found; a missing end tag gives an empty
// text. Pass position back in to walk repeated elements. Start tags with attributes are not found.
std::u16string GetElementText(std::u16string_view text, std::u16string_view tag, std::ptrdiff_t& position);
std::u16string GetElementTextW(std::u16string_view text, std::u16string_view tag);

// The same on narrow text.
std::string GetElementTextA(std::string_view text, std::string_view tag, std::ptrdiff_t& position);
std::string GetElementTextA(std::string_view text, std::string_view tag);

// One leading and one trailing double quote dropped where present; texts under 2 characters stay.
std::u16string StripQuotes(std::u16string_view text);

}  // namespace text
