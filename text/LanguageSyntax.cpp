// Building a language's tables from its resource text.
#include "text/LanguageSyntax.h"

#include "text/AsciiCase.h"
#include "text/SyntaxResource.h"

#include <utility>

namespace text {

// Contains compares exactly, so a candidate must be lower-cased in the same way before it is
// looked up.
void AbbreviationSet::Add(std::u16string abbreviation)
{
    AsciiLowerInPlace(abbreviation);
    if (abbreviation.size() > longest_) {
        longest_ = abbreviation.size();
    }
    entries_.insert(std::move(abbreviation));
}

std::shared_ptr<const SyntaxTables> SyntaxTables::Parse(std::u16string_view resourceText)
{
    // The position in this list is the bit number in membership, so the order must match
    // CharacterSet. Eight sections fill the eight bits of an entry.
    static constexpr std::u16string_view kSections[] = {
        u"WHITESPACE", u"PUNCTUATION", u"LEFTBRACKET", u"RIGHTBRACKET",
        u"QUOTES", u"SENTENCEBEGIN", u"SENTENCEEND", u"ABBREVIATIONSIGN",
    };
    auto tables = std::make_shared<SyntaxTables>();
    for (unsigned set = 0; set < std::size(kSections); ++set) {
        for (const std::u16string& entry : ReadSectionEntries(resourceText, kSections[set])) {
            if (auto c = CharacterEntryValue(entry)) {
                // Bits are combined because one character may be listed in several sections.
                // Entries that yield no character value are skipped.
                tables->membership[*c] |= static_cast<std::uint8_t>(1u << set);
            }
        }
    }
    for (std::u16string& entry : ReadSectionEntries(resourceText, u"ABBREVIATIONS")) {
        if (!entry.empty()) {
            tables->abbreviations.Add(std::move(entry));
        }
    }
    return tables;
}

// The comparison reads the member code_, because the parameter has already been moved from. This
// relies on code_ being declared before keepsSignsInWords_.
LanguageSyntax::LanguageSyntax(std::string code, std::shared_ptr<const SyntaxTables> tables)
    : code_(std::move(code)), tables_(std::move(tables)), keepsSignsInWords_(code_ == "he")
{
}

}  // namespace text
