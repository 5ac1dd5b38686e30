// Reading and writing option lists.
#include "text/OptionList.h"

#include <gtest/gtest.h>

namespace text {
namespace {

// Fixes the text form of an option map in both directions. The writer's exact output is checked
// first, then the reader on well-formed and broken lists, then a round trip through both. The
// single-step reader is tested on its own because its caller carries the position from one call to
// the next. The small helpers for truth values and numbers close the file.
TEST(OptionList, WritesInCodeUnitOrderJoinedByLineFeeds)
{
    EXPECT_EQ(WriteOptionList({}), u"");
    // The order is by code unit, not alphabetical: "A" is 65, "a" is 97 and "b" is 98. Names
    // differing only in case remain separate options.
    EXPECT_EQ(WriteOptionList({{u"b", u"2"}, {u"A", u"1"}, {u"a", u""}}),
              u"<t:Option Name=\"A\">1</t:Option>\n<t:Option Name=\"a\"></t:Option>\n<t:Option Name=\"b\">2</t:Option>");
}

TEST(OptionList, ReadsUpToTheFirstBrokenElement)
{
    struct Case {
        std::u16string_view list;
        OptionMap expected;
    };
    // Reading has no error result: whatever was read before the broken element is returned, and an
    // empty map can mean either an empty list or an unusable one.
    const Case cases[] = {
        {u"", {}},
        {u"junk", {}},
        // Text between elements is ignored, a repeated name keeps its first value.
        {u"<t:Option Name=\"x\">1</t:Option>\r\n  <t:Option Name=\"y\">2</t:Option> <t:Option Name=\"x\">3</t:Option>",
         {{u"x", u"1"}, {u"y", u"2"}}},
        // An empty name ends the reading, also for the good element after it.
        {u"<t:Option Name=\"\">1</t:Option><t:Option Name=\"y\">2</t:Option>", {}},
        // A good element followed by a broken one.
        {u"<t:Option Name=\"x\">1</t:Option><t:Option Name=\"y\">2</t:Optio>", {{u"x", u"1"}}},
        {u"<t:Option Name=\"x\">1</t:Option><t:Option Name=\"y>2</t:Option>", {{u"x", u"1"}}},
        // Other element forms are not options.
        {u"<Option Name=\"x\">1</Option><t:Option name=\"y\">2</t:Option>", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadOptionList(c.list), c.expected) << testing::PrintToString(std::u16string(c.list));
    }
}

TEST(OptionList, ValuesPassUnchanged)
{
    // The value with markup must come back with its tags, its "&amp;" and its line break exactly
    // as they were, so the round trip may not decode entities or normalise line ends.
    const OptionMap options = {
        {u"Markup", u"<b>bold</b> &amp; \"q\"\r\nnext line"},
        {u"Name with blank", u"\u4e2d\u6587 \U0001F600"},
        {u"Empty", u""},
    };
    EXPECT_EQ(ReadOptionList(WriteOptionList(options)), options);
}

TEST(OptionList, ReadNextOptionMovesThePosition)
{
    const std::u16string list = u"<t:Option Name=\"a\">1</t:Option>\n<t:Option Name=\"b\">2</t:Option>";
    std::size_t position = 0;
    std::u16string name;
    std::u16string value;
    ASSERT_TRUE(ReadNextOption(list, position, name, value));
    // The first element is 31 characters long, so the position stands just after its closing tag,
    // on the line feed that the next call has to pass over.
    EXPECT_EQ(position, 31u);
    ASSERT_TRUE(ReadNextOption(list, position, name, value));
    EXPECT_EQ(name, u"b");
    EXPECT_EQ(value, u"2");
    EXPECT_EQ(position, list.size());
    EXPECT_FALSE(ReadNextOption(list, position, name, value));
    // A failed read clears the name instead of leaving "b" from the call before.
    EXPECT_EQ(name, u"");
    // A position beyond the end must count as nothing left to read, not as an error.
    position = list.size() + 10;
    EXPECT_FALSE(ReadNextOption(list, position, name, value));
}

TEST(OptionList, TrueStringsAndNumbers)
{
    for (std::u16string_view yes : {u"1", u"TRUE", u"true", u"True"}) {
        EXPECT_TRUE(IsTrueString(yes));
    }
    // Only the exact spellings above are true: blanks are not trimmed, and mixed case such as
    // "tRUE" is refused.
    for (std::u16string_view no : {u"", u"0", u" 1", u"1 ", u"tRUE", u"yes", u"on", u"2"}) {
        EXPECT_FALSE(IsTrueString(no));
    }
    EXPECT_EQ(IntToWString(0), u"0");
    EXPECT_EQ(IntToWString(-42), u"-42");
    EXPECT_EQ(IntToWString(2147483647), u"2147483647");
}

}  // namespace
}  // namespace text
