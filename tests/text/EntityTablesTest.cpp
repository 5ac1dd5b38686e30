// The XML and HTML entity tables and their lookups.
#include "text/EntityTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace text {
namespace {

// Pins the layout of both tables row by row, since the HTML table is checked by fixed row numbers
// and any inserted, removed or moved row shifts them. Names are stored without the leading
// ampersand but with the closing semicolon, and the lookups expect that same form. The last test
// runs both directions, name to character and character to name, with an empty optional as the
// answer for a miss.
TEST(EntityTables, XmlTableHoldsTheFiveInOrder)
{
    const auto table = XmlEntityTable();
    ASSERT_EQ(table.size(), 5u);
    const char16_t characters[] = {60, 62, 38, 39, 34};
    const std::u16string_view names[] = {u"lt;", u"gt;", u"amp;", u"apos;", u"quot;"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(table[i].character, characters[i]);
        EXPECT_EQ(table[i].name, names[i]);
    }
}

TEST(EntityTables, HtmlTableHasItsRowsInOrder)
{
    const auto table = HtmlEntityTable();
    ASSERT_EQ(table.size(), 241u);
    // Latin-1 from 160 to 255 in character order.
    for (std::size_t i = 0; i < 96; ++i) {
        EXPECT_EQ(table[i].character, 160 + i);
    }
    EXPECT_EQ(table[0].name, u"nbsp;");
    EXPECT_EQ(table[95].name, u"yuml;");
    EXPECT_EQ(table[96].name, u"fnof;");
    EXPECT_EQ(table[97].name, u"ensp;");
    EXPECT_EQ(table[117].name, u"euro;");
    EXPECT_EQ(table[118].name, u"Alpha;");
    EXPECT_EQ(table[166].name, u"omega;");
    EXPECT_EQ(table[167].name, u"thetasym;");
    EXPECT_EQ(table[170].name, u"bull;");
    EXPECT_EQ(table[240].name, u"diams;");
    EXPECT_EQ(table[240].character, 9830);

    // The insert reports false for a name already present, so two rows with the same spelling fail
    // here. Names that differ only in case, such as "Agrave;" and "agrave;", count as different.
    std::set<std::u16string_view> names;
    for (const HtmlEntity& row : table) {
        EXPECT_TRUE(names.insert(row.name).second) << "twice";
        EXPECT_EQ(row.name.back(), u';');
        EXPECT_LE(row.name.size(), kLongestEntityName);
    }
    // These names must stay out of the HTML table; the first four are found in the XML table
    // instead.
    for (std::u16string_view left : {u"quot;", u"amp;", u"lt;", u"gt;", u"OElig;", u"oelig;", u"Scaron;",
                                     u"scaron;", u"Yuml;", u"circ;", u"tilde;"}) {
        EXPECT_EQ(names.count(left), 0u);
    }
}

TEST(EntityTables, LookupsPreferExactCaseThenFirstRow)
{
    struct Case {
        std::u16string_view name;
        std::optional<char16_t> expected;
    };
    // "AGRAVE;" has no exact match and fits two rows when case is ignored: 192 in row 32 and 224
    // in row 64. The earlier row wins, giving 192. "DAGGER;" gives 8224 in the same way, so
    // reordering rows can change answers. "nbsp" misses because the semicolon is part of the name.
    const Case cases[] = {
        {u"Agrave;", 192}, {u"agrave;", 224}, {u"AGRAVE;", 192}, {u"NBSP;", 160}, {u"hellip;", 8230},
        {u"Dagger;", 8225}, {u"DAGGER;", 8224}, {u"OElig;", std::nullopt}, {u"nbsp", std::nullopt},
        {u"lt;", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindHtmlEntity(c.name), c.expected);
    }
    EXPECT_EQ(FindXmlEntity(u"LT;"), u'<');
    EXPECT_EQ(FindXmlEntity(u"Apos;"), u'\'');
    EXPECT_EQ(FindXmlEntity(u"nbsp;"), std::nullopt);
    EXPECT_EQ(HtmlEntityNameOf(233), u"eacute;");
    // 338 is the character of "OElig;", which the table leaves out, so the reverse lookup misses
    // as well.
    EXPECT_EQ(HtmlEntityNameOf(338), std::nullopt);
    EXPECT_EQ(HtmlEntityNameOf(u'a'), std::nullopt);
    EXPECT_EQ(HtmlEntityNameOf(0xFFFF), std::nullopt);
}

}  // namespace
}  // namespace text
