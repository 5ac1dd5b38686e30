// Query-argument lookup, the option element, element texts by text search and XML unescaping.
#include "server/QueryValues.h"

#include "webaccess/TranslateRequest.h"

#include <cstdint>

namespace server {
namespace {

// Reads single values out of query texts and XML by plain text search, without parsing the whole
// document. The narrow and wide element lookups share this template, so both follow the same
// matching rules. Values come back exactly as they stand in the input, and UnescapeXML is a
// separate step for the caller. A missing value is no error: the lookups return an empty text or
// the caller's default.
template <typename Char>
std::basic_string<Char> ElementText(std::basic_string_view<Char> document, std::basic_string_view<Char> name,
                                    int* position)
{
    // Set first, so that every early return below reports a missing element.
    if (position != nullptr) {
        *position = -1;
    }
    std::basic_string<Char> open(1, Char('<'));
    open += name;
    std::size_t search = 0;
    for (;;) {
        std::size_t start = document.find(open, search);
        if (start == std::basic_string_view<Char>::npos) {
            return {};
        }
        std::size_t after = start + open.size();
        // The name must end here, or the match is only the start of a longer name: a search for
        // "Text" passes over "<TextType>" and goes on behind it.
        if (after < document.size() && (document[after] == Char('>') || document[after] == Char(' ') ||
                                        document[after] == Char('\t') || document[after] == Char('\r') ||
                                        document[after] == Char('\n') || document[after] == Char('/'))) {
            std::size_t close = document.find(Char('>'), after);
            // A self-closing tag such as "<a/>" counts as missing, and so does a tag that never
            // ends. No later element of the same name is tried.
            if (close == std::basic_string_view<Char>::npos || document[close - 1] == Char('/')) {
                return {};
            }
            std::basic_string<Char> end(1, Char('<'));
            end += Char('/');
            end += name;
            end += Char('>');
            // Takes the first end tag, so an element nested in one of the same name ends the text
            // early.
            std::size_t textEnd = document.find(end, close + 1);
            if (textEnd == std::basic_string_view<Char>::npos) {
                return {};
            }
            // Tells an empty element from a missing one: "<a></a>" gives an empty text with
            // position 3, not -1.
            if (position != nullptr) {
                *position = static_cast<int>(close + 1);
            }
            return std::basic_string<Char>(document.substr(close + 1, textEnd - close - 1));
        }
        search = after;
    }
}

void AppendCodePoint(std::u16string& out, std::uint32_t point)
{
    // Code points above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
    // gives 0xD83D and 0xDE00. A value above 0x10FFFF matches neither branch and appends nothing.
    if (point >= 0x10000 && point <= 0x10FFFF) {
        point -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (point >> 10));
        out += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
    } else if (point < 0x10000) {
        out += static_cast<char16_t>(point);
    }
}

}  // namespace

std::u16string FindQueryValue(std::u16string_view key, std::u16string_view query, int& position,
                              std::u16string_view defaultValue)
{
    std::size_t found = query.find(key);
    // An empty key would be found at offset 0, so it is ruled out separately and gets the default.
    if (found == std::u16string_view::npos || key.empty()) {
        position = -1;
        return std::u16string(defaultValue);
    }
    // For "to=" in "from=en&to=ko" the key is found at 8, so the value starts at 11 and is "ko". A
    // key that is present with nothing behind it gives an empty text, not the default.
    std::size_t start = found + key.size();
    position = static_cast<int>(start);
    std::size_t end = query.find(u'&', start);
    return std::u16string(query.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
}

std::u16string GetQueryValue(std::u16string_view key, std::u16string_view query, std::u16string_view defaultValue)
{
    // Needs no initial value, since FindQueryValue sets it on both of its paths.
    int position;
    return FindQueryValue(key, query, position, defaultValue);
}

std::u16string FormatOptionElement(std::u16string_view name, std::u16string_view value)
{
    return webaccess::FormatOptionElement(name, value);
}

std::string GetElementText(std::string_view document, std::string_view name, int* position)
{
    return ElementText<char>(document, name, position);
}

std::u16string GetElementTextW(std::u16string_view document, std::u16string_view name)
{
    return ElementText<char16_t>(document, name, nullptr);
}

std::u16string UnescapeXML(std::u16string_view text)
{
    struct Entity {
        std::u16string_view name;
        char16_t character;
    };
    static constexpr Entity kEntities[] = {
        {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
    std::u16string out;
    out.reserve(text.size());
    // One pass from left to right, and replaced text is not read again: "&amp;lt;" becomes "&lt;",
    // not "<".
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != u'&') {
            out += text[i++];
            continue;
        }
        bool replaced = false;
        for (const Entity& entity : kEntities) {
            if (text.substr(i, entity.name.size()) == entity.name) {
                out += entity.character;
                i += entity.name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced && text.substr(i, 2) == u"&#") {
            std::size_t semicolon = text.find(u';', i);
            bool hex = i + 2 < text.size() && (text[i + 2] == u'x' || text[i + 2] == u'X');
            // Offset of the first digit, behind "&#" or "&#x". In "&#x41;" at offset 0 the digits
            // start at 3 and the semicolon is at 5, which gives 0x41, the letter A.
            std::size_t digits = i + (hex ? 3 : 2);
            // Demands at least one digit and at most eight, so that even eight hexadecimal digits
            // fit the 32 bits of point.
            if (semicolon != std::u16string_view::npos && semicolon > digits && semicolon - digits <= 8) {
                std::uint32_t point = 0;
                bool valid = true;
                for (std::size_t k = digits; k < semicolon && valid; ++k) {
                    char16_t c = text[k];
                    int digit = c >= u'0' && c <= u'9' ? c - u'0'
                                : hex && c >= u'a' && c <= u'f' ? c - u'a' + 10
                                : hex && c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                                 : -1;
                    // A bad digit ends the loop, and the point computed from it is not used.
                    valid = digit >= 0;
                    point = point * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
                }
                if (valid) {
                    AppendCodePoint(out, point);
                    i = semicolon + 1;
                    replaced = true;
                }
            }
        }
        // An unknown or malformed reference stays in the text: only its "&" is copied here, and
        // the scan goes on with the next character.
        if (!replaced) {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace server
