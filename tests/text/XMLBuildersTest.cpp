// Element, attribute, name and SOAP envelope text.
#include "text/XMLBuilders.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(XMLBuilders, Elements)
{
    // Each element ends with a line feed, so elements can be joined without a separator.
    EXPECT_EQ(MakeElement(u"sourceLang", u"en", u"t"), u"<t:sourceLang>en</t:sourceLang>\n");
    EXPECT_EQ(MakeElement(u"sourceLang", u"en", u""), u"<sourceLang>en</sourceLang>\n");
    // The value is inserted as it is. Callers with plain text must escape it first, while callers
    // with nested elements rely on this.
    EXPECT_EQ(MakeElement(u"x", u"a<b"), u"<x>a<b</x>\n");
    EXPECT_EQ(MakeBoolElement(u"Flag", true, u"t"), u"<t:Flag>1</t:Flag>\n");
    EXPECT_EQ(MakeBoolElement(u"Flag", false), u"<Flag>0</Flag>\n");
    EXPECT_EQ(MakeElementWithAttributes(u"Option", u"Name=\"a\"", u"v", u"t"),
              u"<t:Option Name=\"a\">v</t:Option>\n");
    // The blank after the name is written even when there are no attributes. The envelope and body
    // builders do the same.
    EXPECT_EQ(MakeElementWithAttributes(u"Option", u"", u"v"), u"<Option >v</Option>\n");
    EXPECT_EQ(MakeElementA("sourceLang", "caf\xC3\xA9", "t"), "<t:sourceLang>caf\xC3\xA9</t:sourceLang>\n");
}

TEST(XMLBuilders, SoapEnvelope)
{
    EXPECT_EQ(MakeSOAPEnvelope(u"", u"v"), u"<SOAP:Envelope >v</SOAP:Envelope>\n");
    EXPECT_EQ(MakeSOAPBody(u"a=\"1\"", u"v"), u"<SOAP:Body a=\"1\">v</SOAP:Body>\n");
    // The two halves only make a complete document together, with the body text between them.
    // Their lines end with CR LF, unlike the line feed of the element builders.
    EXPECT_EQ(BeginSOAPEnvelope() + EndSOAPEnvelope(),
              u"<?xml version=\"1.0\"?>\r\n"
              u"<SOAP:Envelope xmlns:SOAP=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              u"SOAP:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\r\n"
              u"<SOAP:Body>\r\n"
              u"</SOAP:Body>\r\n"
              u"</SOAP:Envelope>\r\n");
}

TEST(XMLBuilders, MakeXMLName)
{
    struct Case {
        std::u16string_view input;
        std::u16string_view expected;
    };
    // One leading slash is kept, so names of closing tags work too. The next character must be a
    // letter or it is replaced by "X", not preceded by it: "/1a b" gives "/Xa-b". Later characters
    // that are neither letters nor digits become "-", one for each UTF-16 unit, hence two for the
    // emoji.
    const Case cases[] = {
        {u"", u""},
        {u"/1a b", u"/Xa-b"},
        {u"t:Option", u"t-Option"},
        {u"9lives", u"Xlives"},
        {u"/", u"/"},
        {u"//a", u"/Xa"},
        {u"_x.y", u"Xx-y"},
        // Letters and digits of any script count.
        {u"\u00e9t\u00e91\u0663", u"\u00e9t\u00e91\u0663"},
        {u"\u4e2d\u6587", u"\u4e2d\u6587"},
        {u"\u0663x", u"Xx"},
        // A supplementary letter is one character of two units.
        {u"\U00020000\U00020001", u"\U00020000\U00020001"},
        {u"a\U0001F600", u"a--"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeXMLName(c.input), c.expected) << testing::PrintToString(std::u16string(c.input));
    }
}

TEST(XMLBuilders, AttributeListIsOrderedEscapedAndQuoteSafe)
{
    EXPECT_EQ(MakeAttributeList({}), u"");
    // The list is sorted by name, so "from" comes before "to" whatever the order given.
    EXPECT_EQ(MakeAttributeList({{u"to", u"fr"}, {u"from", u"en"}}), u"from=\"en\" to=\"fr\"");
    // Names go through the same replacement as in MakeXMLName, so "1 x" becomes "X-x". In values
    // only markup characters are escaped and the accented letter stays.
    EXPECT_EQ(MakeAttributeList({{u"1 x", u"a&b<\u00e9>"}}), u"X-x=\"a&amp;b&lt;\u00e9&gt;\"");
    // A double quote cannot end the attribute early.
    EXPECT_EQ(MakeAttributeList({{u"from", u"en\" onclick=\"x"}}), u"from=\"en&quot; onclick=&quot;x\"");
}

}  // namespace
}  // namespace text
