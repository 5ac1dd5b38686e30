// Section and entry scanning of the syntax resources; bad text yields fewer entries, never an error.
#include "text/SyntaxResource.h"

namespace text {

// Resource bytes become UTF-16 text, the entries of a named section are cut out of that text, and
// a single entry can then be turned into one code unit. The functions keep no state; the caller
// passes the result of one to the next. Input that cannot be read gives an empty string, an empty
// or shorter list, or nullopt.
std::u16string DecodeSyntaxResource(std::span<const unsigned char> bytes)
{
    std::u16string text;
    if (bytes.size() < 2) {
        return text;
    }
    text.reserve((bytes.size() - 2) / 2);
    // An odd last byte is dropped, since a code unit needs both bytes: 0x22 0x20 makes 0x2022.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return text;
}

std::vector<std::u16string> ReadSectionEntries(std::u16string_view text, std::u16string_view name)
{
    std::vector<std::u16string> entries;
    const std::u16string open = u"<" + std::u16string(name) + u">";
    const std::u16string close = u"</" + std::u16string(name) + u">";
    const std::size_t begin = text.find(open);
    if (begin == std::u16string_view::npos) {
        return entries;
    }
    const std::size_t end = text.find(close, begin + open.size());
    if (end == std::u16string_view::npos) {
        return entries;
    }
    const std::u16string_view section = text.substr(begin + open.size(), end - begin - open.size());
    std::size_t position = 0;
    while (true) {
        const std::size_t opening = section.find(u'"', position);
        if (opening == std::u16string_view::npos) {
            break;
        }
        // Starting after the opening quote and looking for quote and comma together lets an entry
        // be a comma or a quote itself.
        const std::size_t closing = section.find(u"\",", opening + 1);
        if (closing == std::u16string_view::npos) {
            break;
        }
        entries.emplace_back(section.substr(opening + 1, closing - opening - 1));
        position = closing + 2;
    }
    return entries;
}

std::optional<char16_t> CharacterEntryValue(std::u16string_view entry)
{
    if (entry.size() == 1) {
        return entry[0];
    }
    if (entry.size() < 3 || entry.size() > 6) {
        return std::nullopt;
    }
    // One to four digits remain here, so the value cannot pass 0xFFFF; for "0x2022" it runs 2, 32,
    // 514, 8226.
    unsigned value = 0;
    for (char16_t c : entry.substr(2)) {
        unsigned digit;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else if (c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return static_cast<char16_t>(value);
}

}  // namespace text
