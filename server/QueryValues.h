// Looking up "key=value" arguments in a query text, and the request's element texts read by text search.
#pragma once

#include <string>
#include <string_view>

namespace server {

// The value behind the first occurrence of key (which includes its "="), up to the next "&" or the end;
// position gets the offset just behind the key, or -1 and the default when the key is absent. A plain
// substring search: a short key also matches at the end of a longer one. No URL decoding.
std::u16string FindQueryValue(std::u16string_view key, std::u16string_view query, int& position,
                              std::u16string_view defaultValue);
std::u16string GetQueryValue(std::u16string_view key, std::u16string_view query, std::u16string_view defaultValue);

// "<t:Option Name=\"name\">value</t:Option>"; neither text is escaped.
std::u16string FormatOptionElement(std::u16string_view name, std::u16string_view value);

// The text between "<name>" (or "<name " with attributes) and "</name>"; position gets the offset of the
// text, -1 when the element is missing. Narrow and wide forms.
std::string GetElementText(std::string_view document, std::string_view name, int* position = nullptr);
std::u16string GetElementTextW(std::u16string_view document, std::u16string_view name);

// The five named XML entities and numeric character references.
std::u16string UnescapeXML(std::u16string_view text);

}  // namespace server
