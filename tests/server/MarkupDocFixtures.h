// Helpers of the markup document tests: a document with HTML-like tag classes, requests and fake translators.
#pragma once

#include "server/MarkupDoc.h"
#include "text/Correspondence.h"
#include "text/XMLEscaping.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace server::testing {

// "p", "br", "div", "li", "td" break sentences, "a" is an anchor, "script", "style", "head" and
// "notranslate" hold raw content.
inline MarkupNode ClassifyTestTag(std::uint32_t position, const std::u16string& name, bool end)
{
    static const std::set<std::u16string> breaks = {u"p", u"br", u"div", u"li", u"td"};
    static const std::set<std::u16string> raw = {u"script", u"style", u"head", u"notranslate"};
    return MarkupNode(position, name, end, breaks.count(name) != 0, name == u"a", raw.count(name) != 0);
}

class TestDoc : public MarkupDoc {
public:
    using MarkupDoc::MarkupDoc;
    using MarkupDoc::FindSentences;
    using MarkupDoc::MapOffset;
    using MarkupDoc::Parse;

protected:
    MarkupNode MakeTagNode(std::uint32_t position, const std::u16string& name, bool end) override
    {
        return ClassifyTestTag(position, name, end);
    }
};

inline RequestContext MakeDocumentRequest(std::u16string source = u"en", std::u16string target = u"fr")
{
    RequestContext request;
    request.sourceLang = std::move(source);
    request.targetLang = std::move(target);
    request.documentFormat = "html";
    return request;
}

// One sentence of a fake engine: its translation and, optionally, its correspondence data.
struct FakeSentence {
    std::u16string translation;
    text::Correspondence correspondence;
    std::u16string errors;
};

inline std::u16string SentenceElement(const FakeSentence& sentence)
{
    std::u16string element = u"<Sentence><Translation>" + text::EscapeXML(sentence.translation) + u"</Translation>";
    element += sentence.correspondence.ToXML();
    if (!sentence.errors.empty()) {
        element += u"<Errors>" + sentence.errors + u"</Errors>";
    }
    return element + u"</Sentence>\n";
}

// A translator that answers each item with what makeSentence gives for its source text, and records the
// items and the text it was handed.
struct FakeTranslator {
    explicit FakeTranslator(std::function<FakeSentence(std::u16string_view source)> make)
        : makeSentence(std::move(make))
    {
    }

    std::function<FakeSentence(std::u16string_view source)> makeSentence;
    int calls = 0;
    std::vector<std::u16string> sentences;  // the source of each item with a body
    std::u16string text;

    DocumentEngineCall Function()
    {
        return [this](RequestContext& request, platform::Socket, const std::u16string& whole, std::u16string& out) {
            ++calls;
            text = whole;
            out = u"<TranslateResponse><return>\n";
            for (const text::SentenceItem& item : request.sentenceItems) {
                const std::u16string_view source = std::u16string_view(whole).substr(
                    static_cast<std::size_t>(item.start), static_cast<std::size_t>(item.length));
                if (item.length != 0) {
                    sentences.emplace_back(source);
                }
                out += SentenceElement(makeSentence(source));
            }
            out += u"</return></TranslateResponse>";
            return true;
        };
    }
};

}  // namespace server::testing
