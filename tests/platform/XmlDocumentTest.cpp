// The XML document object: where parse errors are placed, what a whole document may hold, and editing.
#include "platform/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(XmlDocument, PlacesParseErrorsByLineAndColumn)
{
    struct Case {
        std::u16string text;
        HRESULT errorCode;
        int line;
        int column;
        std::u16string sourceText;
    };
    const Case cases[] = {
        // Nothing to parse.
        {u"", kXmlParseErrorBase + 16, 1, 1, u""},
        {u"  \r\n ", kXmlParseErrorBase + 16, 1, 1, u"  "},
        // Texts that stop inside an element, or close the wrong one.
        {u"<a", kXmlParseErrorBase + 11, 1, 2, u"<a"},
        {u"<a><b>", kXmlParseErrorBase + 14, 1, 6, u"<a><b>"},
        {u"<a>\r\n  <b>\r\n</a>", kXmlParseErrorBase + 14, 3, 3, u"</a>"},
        {u"  \n<a>\n<b attr=></b></a>", kXmlParseErrorBase + 12, 3, 9, u"<b attr=></b></a>"},
        // A lone CR ends a line too; a character beyond the BMP takes two columns.
        {u"<a>\r<b>\r</a>", kXmlParseErrorBase + 14, 3, 3, u"</a>"},
        {u"<a>\U0001F600</b>", kXmlParseErrorBase + 14, 1, 8, u"<a>\U0001F600</b>"},
        // One element only at the top level, and no text beside it.
        {u"<a/><b/>", kXmlParseErrorBase + 0x40, 1, 5, u"<a/><b/>"},
        {u"<a/>\n  abc", kXmlParseErrorBase + 0x41, 2, 3, u"  abc"},
        {u"abc<a/>", kXmlParseErrorBase + 0x41, 1, 1, u"abc<a/>"},
        {u"<a/><![CDATA[x]]>", kXmlParseErrorBase + 0x41, 1, 5, u"<a/><![CDATA[x]]>"},
    };
    for (const Case& c : cases) {
        XmlDocument document;
        EXPECT_EQ(document.LoadXml(c.text), S_FALSE) << Narrow(c.text);
        const XmlParseError& error = document.ParseError();
        EXPECT_EQ(error.errorCode, c.errorCode) << Narrow(c.text);
        EXPECT_EQ(error.line, c.line) << Narrow(c.text);
        EXPECT_EQ(error.linePosition, c.column) << Narrow(c.text);
        EXPECT_EQ(error.sourceText, c.sourceText) << Narrow(c.text);
        EXPECT_FALSE(error.reason.empty()) << Narrow(c.text);
        EXPECT_FALSE(document.DocumentElement()) << Narrow(c.text);
    }
}

TEST(XmlDocument, ReadsWholeDocumentsWithoutValidating)
{
    struct Case {
        std::u16string text;
        std::u16string rootXml;
    };
    const Case cases[] = {
        // The declaration and what stands before or after the root are not part of the root's XML.
        {u"<?xml version='1.0' encoding='windows-1252'?>\r\n<!-- made by hand -->\r\n<r a='1'>x</r>\r\n<!-- end -->",
         u"<r a=\"1\">x</r>"},
        // A document type that the document does not match.
        {u"<!DOCTYPE r [<!ELEMENT r (b)>]><r><c/></r>", u"<r><c/></r>"},
        // Blanks, comments and CDATA inside the root are written back as they were read.
        {u"<r>\n  <b/> <!-- c --><![CDATA[<&>]]>\n</r>", u"<r>\n  <b/> <!-- c --><![CDATA[<&>]]>\n</r>"},
        {u"<r>caf\u00E9 &amp; \u4E2D</r>", u"<r>caf\u00E9 &amp; \u4E2D</r>"},
    };
    for (const Case& c : cases) {
        XmlDocument document;
        ASSERT_EQ(document.LoadXml(c.text), S_OK) << Narrow(c.text);
        EXPECT_EQ(document.DocumentElement().Xml(), c.rootXml) << Narrow(c.text);
    }
}

TEST(XmlDocument, WalksAndExtendsTheTree)
{
    XmlDocument document;
    ASSERT_EQ(document.LoadXml(u"<s:root xmlns:s='urn:x'> <s:list/><!-- c --></s:root>"), S_OK);
    XmlNode root = document.DocumentElement();
    EXPECT_EQ(root.NodeName(), u"s:root");
    XmlNode blank = root.FirstChild();
    EXPECT_EQ(blank.NodeName(), u"#text");
    EXPECT_FALSE(blank.IsElement());
    XmlNode list = blank.NextSibling();
    EXPECT_EQ(list.NodeName(), u"s:list");
    EXPECT_EQ(list.NextSibling().NodeName(), u"#comment");
    EXPECT_FALSE(list.NextSibling().NextSibling());
    EXPECT_EQ(list.OwnerDocumentElement().NodeName(), u"s:root");

    // Attribute values are escaped where the XML is written.
    XmlNode item = list.AppendElement(u"item");
    item.SetAttribute(u"uri", u"a\"<&>");
    EXPECT_EQ(item.GetAttribute(u"uri"), u"a\"<&>");
    item.SetAttribute(u"uri", u"http://h/");
    EXPECT_EQ(list.Xml(), u"<s:list><item uri=\"http://h/\"/></s:list>");
    list.AppendElement(u"item").SetAttribute(u"uri", u"x\"<&");
    EXPECT_EQ(list.Xml(), u"<s:list><item uri=\"http://h/\"/><item uri=\"x&quot;&lt;&amp;\"/></s:list>");

    // Null nodes answer empty and change nothing.
    XmlNode none;
    EXPECT_FALSE(none.AppendElement(u"x"));
    none.SetAttribute(u"a", u"b");
    EXPECT_EQ(none.Xml(), u"");
    EXPECT_EQ(none.GetAttribute(u"a"), u"");
}

TEST(XmlDocument, LoadingReplacesTheContent)
{
    XmlDocument document;
    EXPECT_FALSE(document.DocumentElement());
    ASSERT_EQ(document.LoadXml(u"<a/>"), S_OK);
    ASSERT_EQ(document.LoadXml(u"<b/>"), S_OK);
    EXPECT_EQ(document.DocumentElement().Xml(), u"<b/>");
    EXPECT_EQ(document.ParseError().errorCode, S_OK);
    ASSERT_EQ(document.LoadXml(u"<c>"), S_FALSE);
    EXPECT_FALSE(document.DocumentElement());
    ASSERT_EQ(document.LoadXml(u"<d/>"), S_OK);
    EXPECT_EQ(document.ParseError().errorCode, S_OK);
    EXPECT_EQ(document.ParseError().line, 0);
}

}  // namespace
}  // namespace platform
