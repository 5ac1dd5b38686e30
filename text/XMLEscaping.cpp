// XML escaping and unescaping in one pass over the text, copying runs of plain characters whole.
#include "text/XMLEscaping.h"

#include "text/EntityTables.h"

#include <array>
#include <cstdint>

namespace text {
namespace {

// Turns text into XML-ready text and back, each way in one scan from left to right. Escaping looks
// each character up in a table, copies the run before one that may not stay, and lets a helper
// append the replacement and say how much input it used up. Unescaping goes from "&" to "&", tries
// a named entity first and a character reference second, and otherwise keeps the "&" as text. Both
// directions report changes of length to the optional TextEncoding, at positions of the input
// text. Attribute values take the same escaping and then a second step for double quotes.
constexpr std::uint8_t kPlain = 0;
constexpr std::uint8_t kAlways = 1;
constexpr std::uint8_t kNonAscii = 2;

// How each of the first 256 characters is treated; every character above them is kNonAscii.
constexpr std::array<std::uint8_t, 256> kEscapeClass = [] {
    // Value-initialisation sets every entry to 0, so characters not named below count as kPlain;
    // this holds only while kPlain is 0.
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 0x20; ++c) {
        classes[c] = (c == 0x09 || c == 0x0A || c == 0x0D) ? kPlain : kAlways;
    }
    classes['&'] = classes['<'] = classes['>'] = kAlways;
    classes[0x7F] = kAlways;
    for (int c = 0x80; c < 0xA0; ++c) {
        classes[c] = kAlways;
    }
    for (int c = 0xA0; c < 0x100; ++c) {
        classes[c] = kNonAscii;
    }
    return classes;
}();

inline bool NeedsEscape(char16_t c, bool escapeNonAscii)
{
    const std::uint8_t kind = c < 0x100 ? kEscapeClass[c] : kNonAscii;
    return kind == kAlways || (kind == kNonAscii && escapeNonAscii);
}

constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Appends "&#N;".
void AppendDecimalReference(std::u16string& out, std::uint32_t value)
{
    // Ten digits are enough for the largest 32-bit value, 4294967295. The lowest digit is stored
    // first: 160 is kept as 0, 6, 1 and read backwards into "&#160;".
    char16_t digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    out += u"&#";
    while (count > 0) {
        out += digits[--count];
    }
    out += u';';
}

// Appends the replacement of text[i] (and of text[i + 1] when the two form a surrogate pair that is
// replaced as one) and returns how many input characters it consumed.
std::size_t AppendEscaped(std::u16string& out, std::u16string_view text, std::size_t i, bool escapeNonAscii,
                          TextEncoding* encoding, bool useEntityNames)
{
    const char16_t c = text[i];
    const std::size_t before = out.size();
    std::size_t consumed = 1;
    if (escapeNonAscii && c >= 0x80) {
        std::optional<std::u16string_view> name;
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // For the pair D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as
            // "&#128512;".
            const std::uint32_t codePoint = 0x10000 + ((std::uint32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            AppendDecimalReference(out, codePoint);
            // The low half is used up here; otherwise the caller would escape it a second time on
            // its own.
            consumed = 2;
        } else if (useEntityNames && (name = HtmlEntityNameOf(c))) {
            // No ";" is appended after the name, so the table's name has to bring its own.
            out += u'&';
            out += *name;
        } else {
            AppendDecimalReference(out, c);
        }
    } else if (c == u'&') {
        out += u"&amp;";
    } else if (c == u'<') {
        out += u"&lt;";
    } else if (c == u'>') {
        out += u"&gt;";
    } else {
        // Control characters end here: 0x01 becomes "&#1;", and 0x85 becomes "&#133;" when
        // escapeNonAscii is off.
        AppendDecimalReference(out, c);
    }
    if (encoding != nullptr) {
        // The growth of the text: "&" to "&amp;" gives 5 - 1 = 4, a surrogate pair to "&#128512;"
        // gives 9 - 2 = 7. The signed casts keep the difference from being computed as unsigned.
        const auto added = static_cast<std::ptrdiff_t>(out.size() - before) - static_cast<std::ptrdiff_t>(consumed);
        encoding->RecordShift(static_cast<std::ptrdiff_t>(i), added);
    }
    return consumed;
}

// Digits are accepted because HTML names such as "frac12" contain them.
constexpr bool IsAsciiAlnum(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The value of a digit in the given base, or -1.
constexpr int DigitIn(char16_t c, bool hex)
{
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (hex && c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (hex && c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

struct Reference {
    std::size_t length = 0;  // characters of the reference, "&" and ";" included; 0 when none stands here
    char16_t characters[2] = {};
    int count = 0;  // characters it stands for: 1, or 2 for a surrogate pair
};

// A character reference at text[amp]: "&#" or "&#x", digits, ";". Up to five digits name a BMP character
// (low 16 bits, never 0) or, above U+FFFF, a supplementary one; six digits (seven in decimal) only a
// supplementary character up to U+10FFFF.
Reference ReadCharacterReference(std::u16string_view text, std::size_t amp)
{
    std::size_t i = amp + 2;
    // The length test comes first, so that text[amp + 1] is not read when the "&" is the last
    // character.
    if (i > text.size() || text[amp + 1] != u'#') {
        return {};
    }
    const bool hex = i < text.size() && text[i] == u'x';
    if (hex) {
        ++i;
    }
    const std::size_t maxDigits = hex ? 6 : 7;
    const std::size_t firstDigit = i;
    std::uint32_t value = 0;
    int digit = 0;
    // The loop takes one digit more than allowed, so that an overlong number is noticed and
    // refused below. Even then value fits 32 bits: at most 99999999 in decimal or 0xFFFFFFF in
    // hexadecimal.
    while (i < text.size() && i - firstDigit <= maxDigits && (digit = DigitIn(text[i], hex)) >= 0) {
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
        ++i;
    }
    const std::size_t digits = i - firstDigit;
    if (digits == 0 || digits > maxDigits || i >= text.size() || text[i] != u';') {
        return {};
    }
    Reference ref;
    if (value > 0xFFFF && value <= 0x10FFFF) {
        // The reverse of the calculation in AppendEscaped: 0x1F600 leaves 0xF600, whose upper part
        // 0x3D gives D83D and whose lower ten bits 0x200 give DE00.
        const std::uint32_t offset = value - 0x10000;
        ref.characters[0] = static_cast<char16_t>(0xD800 + (offset >> 10));
        ref.characters[1] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        ref.count = 2;
    } else if (digits <= 5 && value != 0) {
        // Leading zeros count as digits: "&#00065;" is "A", while "&#000065;" has six digits and
        // stays text.
        ref.characters[0] = static_cast<char16_t>(value);
        ref.count = 1;
    } else {
        return {};
    }
    ref.length = i + 1 - amp;
    return ref;
}

}  // namespace

std::u16string EscapeXML(std::u16string_view text, bool escapeNonAscii, TextEncoding* encoding, bool useEntityNames)
{
    std::size_t i = 0;
    // Text that needs no replacement is returned as a plain copy, without building the output
    // piece by piece.
    while (i < text.size() && !NeedsEscape(text[i], escapeNonAscii)) {
        ++i;
    }
    if (i == text.size()) {
        return std::u16string(text);
    }
    std::u16string out;
    out.reserve(text.size() * 2);
    std::size_t runStart = 0;
    // At the top of each round text[i] is a character to replace and runStart marks the first one
    // not yet copied. AppendEscaped consumes at least one character, so the loop always advances.
    while (i < text.size()) {
        out.append(text.substr(runStart, i - runStart));
        i += AppendEscaped(out, text, i, escapeNonAscii, encoding, useEntityNames);
        runStart = i;
        while (i < text.size() && !NeedsEscape(text[i], escapeNonAscii)) {
            ++i;
        }
    }
    out.append(text.substr(runStart));
    return out;
}

std::u16string UnescapeXML(std::u16string_view text, TextEncoding* encoding)
{
    std::size_t amp = text.find(u'&');
    if (amp == std::u16string_view::npos) {
        return std::u16string(text);
    }
    std::u16string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    while (amp != std::u16string_view::npos) {
        out.append(text.substr(copied, amp - copied));
        // An entity name is letters and digits right after the "&", closed by ";".
        std::size_t nameEnd = amp + 1;
        // The limit counts the closing ";" as part of the name: at most kLongestEntityName - 1
        // letters and digits are scanned.
        while (nameEnd < text.size() && nameEnd - amp < kLongestEntityName && IsAsciiAlnum(text[nameEnd])) {
            ++nameEnd;
        }
        std::optional<char16_t> entity;
        if (nameEnd > amp + 1 && nameEnd < text.size() && text[nameEnd] == u';') {
            // The name handed to the tables includes the ";": for "&amp;" at 0, nameEnd is 4 and
            // the four characters "amp;" are looked up.
            const std::u16string_view name = text.substr(amp + 1, nameEnd - amp);
            entity = FindXmlEntity(name);
            if (!entity) {
                entity = FindHtmlEntity(name);
            }
        }
        if (entity) {
            out += *entity;
            if (encoding != nullptr) {
                encoding->RecordShift(static_cast<std::ptrdiff_t>(nameEnd),
                                      -static_cast<std::ptrdiff_t>(nameEnd - amp));
            }
            // Searching resumes behind the reference and never in the output, which keeps this to
            // one level: "&amp;lt;" becomes "&lt;" and not "<".
            copied = nameEnd + 1;
        } else if (const Reference ref = ReadCharacterReference(text, amp); ref.length != 0) {
            out.append(ref.characters, static_cast<std::size_t>(ref.count));
            if (encoding != nullptr) {
                encoding->RecordShift(static_cast<std::ptrdiff_t>(amp),
                                      ref.count - static_cast<std::ptrdiff_t>(ref.length));
            }
            copied = amp + ref.length;
        } else {
            out += u'&';
            // Only the "&" is passed over, so a reference right behind it is still found: "&&amp;"
            // becomes "&&".
            copied = amp + 1;
        }
        amp = text.find(u'&', copied);
    }
    out.append(text.substr(copied));
    return out;
}

std::u16string EscapeAttributeValue(std::u16string_view value)
{
    // Quotes are replaced after this call, since the "&" of "&quot;" would otherwise be escaped
    // itself.
    std::u16string escaped = EscapeXML(value, false, nullptr, true);
    if (escaped.find(u'"') == std::u16string::npos) {
        return escaped;
    }
    std::u16string out;
    out.reserve(escaped.size() + 16);
    for (char16_t c : escaped) {
        if (c == u'"') {
            out += u"&quot;";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace text
