// Writing scrambled text into XML without losing a unit.
#include "text/ScrambledTextXml.h"

namespace text {
namespace {

// Builds the escaped copy in one pass over the UTF-16 units, each handled by the first branch that
// fits it; AppendHexReference writes the units that must travel as numbers.
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendHexReference(std::u16string& out, char16_t unit)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    out += u"&#x";
    // Going from the top digit down keeps the leading zeros: 0x000B gives 0, 0, 0, B.
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kDigits[(unit >> shift) & 0xF];
    }
    out += u';';
}

}  // namespace

std::u16string EscapeScrambledText(std::u16string_view scrambled)
{
    std::u16string out;
    out.reserve(scrambled.size() + scrambled.size() / 4);
    for (std::size_t i = 0; i < scrambled.size(); ++i) {
        const char16_t unit = scrambled[i];
        if (unit == u'&') {
            out += u"&amp;";
        } else if (unit == u'<') {
            out += u"&lt;";
        } else if (unit == u'>') {
            out += u"&gt;";
        } else if (unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r') {
            AppendHexReference(out, unit);
        } else if (IsHighSurrogate(unit) && i + 1 < scrambled.size() && IsLowSurrogate(scrambled[i + 1])) {
            out += unit;
            // The increment steps over the low half, which would otherwise be met alone in the
            // next round. The pair test must stay before the lone surrogate test, which also
            // accepts the high half of a pair.
            out += scrambled[++i];
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit) || unit == 0xFFFE || unit == 0xFFFF) {
            AppendHexReference(out, unit);
        } else {
            out += unit;
        }
    }
    return out;
}

}  // namespace text
