// The addresses of a page's links: attribute values, absolute addresses against the page's base, and the
// addresses that lead a reader back through the server's web-page translation.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

// One attribute's value inside an attribute text, as written there.
struct AttributeValue {
    static constexpr std::size_t npos = std::u16string_view::npos;
    std::size_t position = npos;  // where the value starts; npos when the attribute is absent
    std::u16string value;
    char16_t quote = 0;  // the quote that encloses the value, 0 when it has none
    bool Present() const { return position != npos; }
};

// The value of the attribute name (with its "=", "href=") in the attribute text of a tag, found without
// regard to case. A quoted value runs to its closing quote (a backslash in front of that quote is left out);
// an unquoted one to the next blank, ">" or the end.
AttributeValue FindAttributeValue(std::u16string_view attributes, std::u16string_view name);

// The link made absolute against the base address (both URL-decoded first). Links with a scheme of their
// own and links to a place in the same page ("#...") come back as they are, decoded.
std::u16string AbsoluteAddress(std::u16string_view link, std::u16string_view base);

// The address that has the server translate the absolute link's page: the server address followed by the
// page request text whose "uXrl=" value is the link (URL-encoded unless it holds "%2f"). Without a "uXrl="
// value in the page request text, the link itself.
std::u16string ProxyAddress(std::u16string_view absoluteLink, std::u16string_view pageRequest,
                            std::u16string_view serverAddress);

// The value made safe to stand in its place: its enclosing quote (or, unquoted, a blank or ">") is written
// as its percent form, so the value cannot end the attribute or the tag.
std::u16string ValueForAttribute(std::u16string_view value, char16_t quote);

}  // namespace server
