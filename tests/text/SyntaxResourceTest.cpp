// Tests of the syntax-resource reader: sections, entries, character codes and the built tables.
#include "text/LanguageSyntax.h"
#include "text/SyntaxResource.h"
#include "TextTestSupport.h"

#include <gtest/gtest.h>

namespace text {
namespace {

using testing::Utf8;
using testing::Wide;

struct SectionCase {
    const char* resource;
    std::vector<std::string> entries;
};

TEST(SyntaxResource, ReadsSectionEntries)
{
    const SectionCase cases[] = {
        // One-character entries stand for themselves, quote and backslash included.
        {R"(<QUOTES>""", "'",</QUOTES>)", {"\"", "'"}},
        {R"(<QUOTES>"\",</QUOTES>)", {"\\"}},
        {R"(<QUOTES>"0x2022", "0x09",</QUOTES>)", {"0x2022", "0x09"}},
        // Blanks, line ends and free text around entries are passed over.
        {"// comment\r\n<QUOTES>\r\n  \"a\",\r\n\t\"b\",\r\n</QUOTES> trailing", {"a", "b"}},
        // A missing closing tag empties the section; so does a missing section or one in lower case.
        {R"(<QUOTES>"a", "b",)", {}},
        {R"(<WHITESPACE>"a",</WHITESPACE>)", {}},
        {R"(<quotes>"a",</quotes>)", {}},
        // An entry without the comma after its quote ends the section; the entries before it stay.
        {R"(<QUOTES>"a", "b"</QUOTES>)", {"a"}},
        {R"(<QUOTES>"a", "b" "c",</QUOTES>)", {"a", "b\" \"c"}},
        {R"(<QUOTES>"a", "b)", {}},
        // The first opening tag and the first closing tag after it delimit the section.
        {R"(<QUOTES>"a",</QUOTES><QUOTES>"b",</QUOTES>)", {"a"}},
        {R"(</QUOTES><QUOTES>"a",</QUOTES>)", {"a"}},
    };
    for (const SectionCase& c : cases) {
        std::vector<std::string> entries;
        for (const std::u16string& entry : ReadSectionEntries(Wide(c.resource), u"QUOTES")) {
            entries.push_back(Utf8(entry));
        }
        EXPECT_EQ(entries, c.entries) << c.resource;
    }
}

TEST(SyntaxResource, DecodesCharacterEntries)
{
    EXPECT_EQ(CharacterEntryValue(u"\""), u'"');
    EXPECT_EQ(CharacterEntryValue(u"\\"), u'\\');
    EXPECT_EQ(CharacterEntryValue(u"0x2022"), u'\u2022');
    EXPECT_EQ(CharacterEntryValue(u"0x09"), u'\t');
    EXPECT_EQ(CharacterEntryValue(u"0XA0"), u'\u00A0');
    EXPECT_EQ(CharacterEntryValue(u""), std::nullopt);
    EXPECT_EQ(CharacterEntryValue(u"0x"), std::nullopt);
    EXPECT_EQ(CharacterEntryValue(u"0xZZ"), std::nullopt);
    EXPECT_EQ(CharacterEntryValue(u"0x10000"), std::nullopt);
}

TEST(SyntaxResource, SkipsTheByteOrderMarkAndReadsLittleEndian)
{
    const unsigned char bytes[] = {0xFF, 0xFE, 'a', 0, 0x22, 0x20, 'b'};  // odd last byte is dropped
    EXPECT_EQ(DecodeSyntaxResource(bytes), u"a\u2022");
    EXPECT_EQ(DecodeSyntaxResource(std::span<const unsigned char>(bytes, 1)), u"");
}

TEST(SyntaxResource, BuildsTablesFromEverySection)
{
    const std::u16string resource = Wide(R"(<WHITESPACE>"0x20",</WHITESPACE>
<PUNCTUATION>".", """, "\",</PUNCTUATION>
<QUOTES>""",</QUOTES>
<SENTENCEEND>".",</SENTENCEEND>
<ABBREVIATIONSIGN>"0x2E",</ABBREVIATIONSIGN>
<ABBREVIATIONS>"U.S.A.", "Bros.", "",</ABBREVIATIONS>)");
    const LanguageSyntax syntax("xx", SyntaxTables::Parse(resource));
    EXPECT_TRUE(syntax.Contains(CharacterSet::Whitespace, u' '));
    EXPECT_TRUE(syntax.Contains(CharacterSet::Punctuation, u'"'));
    EXPECT_TRUE(syntax.Contains(CharacterSet::Punctuation, u'\\'));
    EXPECT_TRUE(syntax.Contains(CharacterSet::Quotes, u'"'));
    EXPECT_TRUE(syntax.Contains(CharacterSet::SentenceEnd, u'.'));
    EXPECT_TRUE(syntax.Contains(CharacterSet::AbbreviationSign, u'.'));
    EXPECT_FALSE(syntax.Contains(CharacterSet::LeftBracket, u'('));
    EXPECT_FALSE(syntax.Contains(CharacterSet::Quotes, u'.'));
    EXPECT_TRUE(syntax.Abbreviations().Contains(u"u.s.a."));
    EXPECT_TRUE(syntax.Abbreviations().Contains(u"bros."));
    EXPECT_FALSE(syntax.Abbreviations().Contains(u"U.S.A."));
    EXPECT_EQ(syntax.Abbreviations().size(), 2u);
    EXPECT_EQ(syntax.Abbreviations().Longest(), 6u);
}

}  // namespace
}  // namespace text
