// The XML parser base: the handler's result, its view of the document, and the exception of a bad text.
#include "text/XMLParser.h"

#include "foundation/Exceptions.h"
#include "foundation/UiLanguage.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace text {
namespace {

// Returns a fixed result and keeps the root's name and XML.
class RecordingParser : public XMLParser {
public:
    explicit RecordingParser(int result) : result_(result) {}
    std::u16string rootName;
    std::u16string rootXml;
    int calls = 0;

protected:
    // Parse passes the root element here. Name and XML are copied into this object because the
    // tests read them after Parse has returned.
    int ProcessElement(platform::XmlNode element) override
    {
        ++calls;
        rootName = element.NodeName();
        rootXml = element.Xml();
        return result_;
    }

private:
    int result_;
};

TEST(XMLParser, ReturnsTheHandlersResultUnchanged)
{
    // Zero, negative values and both ends of the int range are tried, so no result can be reserved
    // as a failure code. The cast is needed because 0x80000000 does not fit an int; it gives
    // -2147483648.
    for (int result : {0, 1, -1, 42, 0x7FFFFFFF, static_cast<int>(0x80000000u)}) {
        RecordingParser parser(result);
        EXPECT_EQ(parser.Parse(u"<t:root xmlns:t='urn:t'><t:a/></t:root>"), result);
        EXPECT_EQ(parser.calls, 1);
        EXPECT_EQ(parser.rootName, u"t:root");
        // Xml() writes the element anew: the single quotes of the input come back as double
        // quotes.
        EXPECT_EQ(parser.rootXml, u"<t:root xmlns:t=\"urn:t\"><t:a/></t:root>");
    }
}

TEST(XMLParser, ParsesTextsThatDoNotMatchTheirDocumentType)
{
    RecordingParser parser(7);
    // The declaration demands a b inside a, but the text holds a c. The result 7 shows that being
    // well-formed is enough, and the XML kept starts at the root, without prolog or document type.
    EXPECT_EQ(parser.Parse(u"<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ELEMENT a (b)>]>\n<a><c/></a>"), 7);
    EXPECT_EQ(parser.rootXml, u"<a><c/></a>");
}

TEST(XMLParser, TextsThatAreNotWellFormedThrowWithWhereAndWhy)
{
    struct Case {
        std::u16string text;
        int line;
        int column;
        std::string sourceText;
    };
    const Case cases[] = {
        {u"", 1, 1, ""},
        {u"<a>\r\n<b>x", 2, 4, "<b>x"},
        {u"<a>\n<b></a>", 2, 6, "<b></a>"},
    };
    // The expected message is spelled out in English, so the language must be fixed before Parse
    // throws.
    foundation::ScopedUiLanguageOverride english(foundation::kUiEnglish);
    for (const Case& c : cases) {
        RecordingParser parser(1);
        try {
            parser.Parse(c.text);
            ADD_FAILURE() << "no exception for case at line " << c.line;
        } catch (const foundation::XMLParsingExcepton& failure) {
            EXPECT_LT(failure.ErrorCode(), 0);
            EXPECT_EQ(failure.LineNum(), c.line);
            EXPECT_EQ(failure.LineCol(), c.column);
            EXPECT_EQ(failure.SourceText(), c.sourceText);
            EXPECT_FALSE(failure.Reason().empty());
            EXPECT_EQ(failure.GetMessage(), "Error parsing XML request: errorCode=" + std::to_string(failure.ErrorCode()) +
                                                ", lineNum=" + std::to_string(c.line) +
                                                ", lineCol=" + std::to_string(c.column) + ", reason='" +
                                                failure.Reason() + "'");
        }
        EXPECT_EQ(parser.calls, 0);
    }
}

TEST(XMLParser, ExceptionsOfTheHandlerPassThrough)
{
    struct Throwing : XMLParser {
        int ProcessElement(platform::XmlNode) override { throw std::runtime_error("handler"); }
    } parser;
    EXPECT_THROW(parser.Parse(u"<a/>"), std::runtime_error);
}

}  // namespace
}  // namespace text
