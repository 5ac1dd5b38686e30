// XML and RTF documents of translation requests: translated through their markup documents, left alone
// when no engine serves the pair, and RTF text extraction.
#include "server/TranslationBackEnd.h"
#include "server/XmlRtfDocumentTranslation.h"
#include "text/XMLEscaping.h"

#include <gtest/gtest.h>

namespace server {
namespace {

// Runs XML and RTF translation against a back end that serves only English to French and an engine
// function that turns ASCII letters into capitals, so the expected documents can be written out by
// hand. The fixture installs the back end in its constructor and sets it to null in its
// destructor. Each test builds a request and hands it to the translator with an engine callable,
// which the translator calls back with plain text.
class EnglishToFrench : public TranslationBackEnd {
public:
    bool HasEngineForPair(const text::TranslationRequest& request) override
    {
        return request.sourceLang == u"en" && request.targetLang == u"fr";
    }
};

// Writes each sentence in capitals.
bool CapitalsEngine(RequestContext& request, platform::Socket, const std::u16string& text, std::u16string& out)
{
    out.clear();
    // Only text covered by a sentence item reaches the output. The tests never fill sentenceItems,
    // so the translator has to set them, with offsets into this text, before it calls the engine.
    for (const text::SentenceItem& item : request.sentenceItems) {
        std::u16string sentence = text.substr(static_cast<std::size_t>(item.start), static_cast<std::size_t>(item.length));
        for (char16_t& c : sentence) {
            // Just a to z change, for example 'd' - 'a' + 'A' gives 'D'; spaces and full stops
            // pass through.
            if (c >= u'a' && c <= u'z') {
                c = static_cast<char16_t>(c - u'a' + u'A');
            }
        }
        // The sentence is escaped because it is placed inside markup, where a raw ampersand or
        // angle bracket would be read as part of a tag.
        out += u"<Sentence><Translation>" + text::EscapeXML(sentence) + u"</Translation></Sentence>\n";
    }
    return true;
}

class XmlRtfDocumentTranslationTest : public ::testing::Test {
protected:
    XmlRtfDocumentTranslationTest() { SetTranslationBackEnd(std::make_shared<EnglishToFrench>()); }
    ~XmlRtfDocumentTranslationTest() override { SetTranslationBackEnd(nullptr); }

    static RequestContext Request(std::u16string target, std::string format, std::u16string document)
    {
        RequestContext request;
        request.sourceLang = u"en";
        request.targetLang = std::move(target);
        request.documentFormat = std::move(format);
        request.sourceText = std::move(document);
        return request;
    }
};

TEST_F(XmlRtfDocumentTranslationTest, XmlDocumentsKeepTheirMarkup)
{
    RequestContext request = Request(u"fr", "xml", u"<doc><p>Hello world.</p><q>Good day.</q></doc>");
    std::u16string result;
    // The old text proves that a successful run clears the errors rather than leaving them as they
    // were.
    std::u16string errors = u"old";
    TranslateXmlDocument(request, nullptr, result, errors, CapitalsEngine);
    EXPECT_EQ(result, u"<doc><p>HELLO WORLD.</p><q>GOOD DAY.</q></doc>");
    EXPECT_EQ(errors, u"");
    // The translator itself leaves this option on the request; the empty default would show up
    // here if it had not.
    EXPECT_EQ(request.GetOptionOrDefault(u"CorrespondingWord", u""), u"1");
}

TEST_F(XmlRtfDocumentTranslationTest, RtfDocumentsKeepTheirControlWords)
{
    RequestContext request = Request(u"fr", "rtf", u"{\\rtf1 \\ansi {\\b Hello} world.\\par}");
    std::u16string result;
    std::u16string errors;
    TranslateRtfDocument(request, nullptr, result, errors, CapitalsEngine);
    EXPECT_EQ(result, u"{\\rtf1 \\ansi {\\b HELLO} WORLD.\\par}");
    // Position 0 means the extracted text starts with the word, so no brace or control word comes
    // before it; a missing word would give npos and fail too.
    EXPECT_EQ(ExtractRtfText(request, u"{\\rtf1 \\ansi {\\b Hello} world.\\par}", 1000).find(u"Hello"), 0u);
}

TEST_F(XmlRtfDocumentTranslationTest, NoEngineForThePairLeavesBothEmpty)
{
    for (const char* format : {"xml", "rtf"}) {
        // German as target makes HasEngineForPair answer false for both formats.
        RequestContext request = Request(u"de", format, u"<a>Hi.</a>");
        std::u16string result = u"old";
        std::u16string errors = u"old";
        int calls = 0;
        auto counting = [&](RequestContext&, platform::Socket, const std::u16string&, std::u16string&) {
            ++calls;
            return true;
        };
        if (std::string(format) == "xml") {
            TranslateXmlDocument(request, nullptr, result, errors, counting);
        } else {
            TranslateRtfDocument(request, nullptr, result, errors, counting);
        }
        EXPECT_EQ(result, u"") << format;
        EXPECT_EQ(errors, u"") << format;
        EXPECT_EQ(calls, 0) << format;
    }
}

}  // namespace
}  // namespace server
