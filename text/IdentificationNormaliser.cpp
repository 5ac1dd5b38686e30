// The normalisation of text for language identification.
#include "text/IdentificationNormaliser.h"

#include "text/ScriptPreFilter.h"

namespace text {

namespace {

// The digits lie below U+0040, so they count as blanks like punctuation does. Everything from
// U+0080 up is kept, including signs such as U+00A0.
bool IsIdentificationBlank(char16_t c)
{
    return c <= 0x0040 || (c >= 0x005B && c <= 0x0060) || (c >= 0x007B && c <= 0x007F);
}

}  // namespace

char16_t LowerCase1252(char16_t c)
{
    const char16_t b = c & 0xFF;
    // 0xD7, the multiplication sign, is left out because adding 0x20 would turn it into 0xF7, the
    // division sign.
    if ((b >= u'A' && b <= u'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) {
        return b + 0x20;
    }
    switch (b) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return b;
    }
}

void NormaliseWithEntry(std::u16string_view text, const LanguageTableEntry& entry, std::u16string& normalised,
                        bool& padded)
{
    padded = entry.wordMode > 1;
    normalised.clear();
    normalised.reserve(text.size() + 2);
    if (padded) {
        normalised.push_back(u' ');
    }
    for (char16_t c : text) {
        if (IsIdentificationBlank(c)) {
            // The blank pushed before the loop gives back() a character to read even at the start.
            // Runs of blanks shrink to one, so "a, b" becomes " a b ".
            if (padded && normalised.back() != u' ') {
                normalised.push_back(u' ');
            }
        } else {
            normalised.push_back(entry.caseFold ? LowerCase1252(c) : c);
        }
    }
    // Text with nothing but blanks already ends in the leading one and stays a single blank.
    if (padded && normalised.back() != u' ') {
        normalised.push_back(u' ');
    }
}

std::string NormaliseForIdentification(std::u16string_view text, std::u16string& normalised, bool& padded,
                                       bool allowDecide, std::vector<std::string>& candidates)
{
    bool decided = false;
    std::string code = ScriptPreFilter(text, decided, &candidates);
    if (allowDecide && decided) {
        return code;
    }
    // Undecided answers are always class defaults, which all have rows; a decided code does too.
    const LanguageTableEntry* entry = FindLanguageTableEntry(code);
    // The default row means trigrams without folding, so a code without a row is still normalised.
    static const LanguageTableEntry fallback{};
    NormaliseWithEntry(text, entry != nullptr ? *entry : fallback, normalised, padded);
    return {};
}

}  // namespace text
