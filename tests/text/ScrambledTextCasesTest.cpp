// The XML writing form of scrambled text case by case, and its trip back through the XML reader.
#include "text/ScrambledTextEscaping.h"

#include "text/TextScrambler.h"
#include "text/XMLEscaping.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(EscapeScrambledText, WritesEveryUnitXmlCannotCarryAsAReference)
{
    struct Case {
        std::u16string scrambled;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"", u""},
        {u"a&b<c>d\"'", u"a&amp;b&lt;c&gt;d\"'"},
        {std::u16string(u"\0\x01\x1F", 3), u"&#x0000;&#x0001;&#x001F;"},
        {u"\t\n\r", u"\t\n\r"},
        {u"\xD800x\xDC00", u"&#xD800;x&#xDC00;"},  // lone halves
        {u"\xD83D\xDE00", u"\xD83D\xDE00"},          // a pair stays
        {u"\xDBFF", u"&#xDBFF;"},                    // a high half at the end
        {u"\xFFFE\xFFFF\xFFFD", u"&#xFFFE;&#xFFFF;\xFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeScrambledText(c.scrambled), c.expected);
    }
}

TEST(EscapeScrambledText, ScrambledTextReadsBackWhole)
{
    const ScramblerKey key{65521, 3, 0x5A17};
    for (std::u16string plain : {std::u16string(u"a < b & c"), std::u16string(u"Guten Tag, \xD83D\xDE00!"),
                                 std::u16string(u"\xFFFD\x7F\x80")}) {
        std::u16string scrambled = plain;
        ScrambleText(scrambled, key);
        if (scrambled.find(u'\0') != std::u16string::npos) {
            continue;  // U+0000 is decoded by the "Encrypt" reader, not by the generic unescaping
        }
        std::u16string read = UnescapeXML(EscapeScrambledText(scrambled));
        EXPECT_EQ(read, scrambled);
        UnscrambleText(read, key);
        EXPECT_EQ(read, plain);
    }
}

}  // namespace
}  // namespace text
