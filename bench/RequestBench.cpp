// Time of TranslationRequest::ParseRequest on request documents with long source texts.
#include "text/TranslationRequest.h"
#include "text/URLEncoding.h"
#include "text/XMLBuilders.h"
#include "text/XMLEscaping.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A whole SOAP request whose source text has the given number of characters, with options and master
// options; with sourceFirst the source text stands before the other elements, so every search crosses it.
std::u16string RequestDocument(std::size_t sourceLength, bool sourceFirst)
{
    std::u16string source;
    const std::u16string_view sentence = u"The server translates this sentence, and <b>that</b> one & more. ";
    while (source.size() < sourceLength) {
        source += sentence;
    }
    source.resize(sourceLength);
    const text::OptionMap options = {{u"TransVersion", u"1"}, {u"HTML", u"1"}, {u"Client", u"\u4e2d\u6587"},
                                     {u"UDs_0", u"Mine"}, {u"AddDictionary", u"Medical"}};
    const std::u16string master = u"<en to fr>" + text::WriteOptionList({{u"Style", u"formal"}}) + u"</en to fr>";
    const std::u16string sourceElement = text::MakeElement(u"sourceText", text::EscapeXML(source), u"t");
    const std::u16string others =
        text::MakeElement(u"sourceLang", u"en", u"t") + text::MakeElement(u"targetLang", u"fr", u"t") +
        text::MakeElement(u"uiLang", u"en", u"t") + text::MakeElement(u"MasterOptions", master) +
        text::MakeElement(u"Options", text::URLEncodeW(text::WriteOptionList(options)), u"t");
    return text::BeginSOAPEnvelope() + (sourceFirst ? sourceElement + others : others + sourceElement) +
           text::EndSOAPEnvelope();
}

void ParseRequest(benchmark::State& state)
{
    const bool sourceFirst = state.range(1) != 0;
    const std::u16string document = RequestDocument(static_cast<std::size_t>(state.range(0)), sourceFirst);
    for (auto _ : state) {
        text::TranslationRequest request;
        request.ParseRequest(document);
        benchmark::DoNotOptimize(request.options.size());
    }
    state.SetLabel(std::to_string(state.range(0)) + " source characters" + (sourceFirst ? ", source first" : ""));
}

BENCHMARK(ParseRequest)->ArgsProduct({{125000, 250000}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
