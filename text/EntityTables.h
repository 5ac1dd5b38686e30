// The XML and HTML 4 entity tables: each row a character and its entity name with the closing ";".
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace text {

struct HtmlEntity {
    char16_t character;
    std::u16string_view name;  // with its closing ";", for example u"nbsp;"
};

// The five XML entities in the order "lt;", "gt;", "amp;", "apos;", "quot;".
std::span<const HtmlEntity> XmlEntityTable();

// The 241 HTML 4 character entities (Latin-1, symbols and specials, without the XML five, the Latin
// extended letters, "circ" and "tilde"), in the order in which lookups try them.
std::span<const HtmlEntity> HtmlEntityTable();

// The name of the first HTML row that holds the character, when there is one.
std::optional<std::u16string_view> HtmlEntityNameOf(char16_t character);

// The character of an XML row whose name (with ";") equals the name without regard to ASCII case.
std::optional<char16_t> FindXmlEntity(std::u16string_view name);

// The character of an HTML row whose name (with ";") equals the name: rows equal with case win over rows
// equal only without regard to ASCII case, and among those the first row in table order wins.
std::optional<char16_t> FindHtmlEntity(std::u16string_view name);

// The longest name (with ";") of any row, so a reader knows how far a name can reach.
inline constexpr std::size_t kLongestEntityName = 9;  // "thetasym;"

}  // namespace text
