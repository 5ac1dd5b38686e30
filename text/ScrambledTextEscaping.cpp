// Escaping and unescaping of scrambled text so that any sequence of 16-bit units travels inside XML.
#include "text/ScrambledTextEscaping.h"

#include "text/XMLEscaping.h"

namespace text {
namespace {

constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendHexReference(std::u16string& out, char16_t unit)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    out += u"&#x";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kDigits[(unit >> shift) & 0xF];
    }
    out += u';';
}

// The length of a character reference to U+0000 at text[amp] ("&#" or "&#x", one or more zeros, ";"),
// or 0 when none stands there.
std::size_t ZeroReferenceLength(std::u16string_view text, std::size_t amp)
{
    std::size_t i = amp + 1;
    if (i >= text.size() || text[i] != u'#') {
        return 0;
    }
    ++i;
    if (i < text.size() && (text[i] == u'x' || text[i] == u'X')) {
        ++i;
    }
    const std::size_t firstDigit = i;
    while (i < text.size() && text[i] == u'0') {
        ++i;
    }
    if (i == firstDigit || i >= text.size() || text[i] != u';') {
        return 0;
    }
    return i + 1 - amp;
}

}  // namespace

bool CanCarryInXml(std::u16string_view text, std::size_t i)
{
    const char16_t c = text[i];
    if (c < 0x20) {
        return c == u'\t' || c == u'\n' || c == u'\r';
    }
    if (c == 0xFFFE || c == 0xFFFF) {
        return false;
    }
    if (IsHighSurrogate(c)) {
        return i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
    }
    if (IsLowSurrogate(c)) {
        return i > 0 && IsHighSurrogate(text[i - 1]);
    }
    return true;
}

std::u16string EscapeScrambledText(std::u16string_view scrambled)
{
    std::u16string out;
    out.reserve(scrambled.size() + scrambled.size() / 4);
    for (std::size_t i = 0; i < scrambled.size(); ++i) {
        const char16_t c = scrambled[i];
        if (c == u'&') {
            out += u"&amp;";
        } else if (c == u'<') {
            out += u"&lt;";
        } else if (c == u'>') {
            out += u"&gt;";
        } else if (!CanCarryInXml(scrambled, i)) {
            AppendHexReference(out, c);
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string UnescapeScrambledText(std::u16string_view escaped)
{
    // No entity or reference holds an "&" inside it, so the text can be cut at each zero reference and
    // the pieces between handed to UnescapeXML unchanged in meaning.
    std::u16string out;
    out.reserve(escaped.size());
    std::size_t copied = 0;
    for (std::size_t amp = escaped.find(u'&'); amp != std::u16string_view::npos; amp = escaped.find(u'&', amp + 1)) {
        const std::size_t length = ZeroReferenceLength(escaped, amp);
        if (length == 0) {
            continue;
        }
        out += UnescapeXML(escaped.substr(copied, amp - copied));
        out += u'\0';
        copied = amp + length;
        amp = copied - 1;
    }
    out += UnescapeXML(escaped.substr(copied));
    return out;
}

}  // namespace text
