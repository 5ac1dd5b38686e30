// Helpers of the sink tests: requests, shared inputs, an engine stand-in that writes given pieces.
#pragma once

#include "foundation/CodePageConversion.h"
#include "server/MySink.h"
#include "text/TranslationRequest.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace server::testing {

// Makes the inputs of the sink tests and plays the engine's part towards a sink. A request is
// English to French plain text unless a test changes it, and texts and sentence items are wrapped
// as shared constant objects, the form in which sinks take them. WritePieces then feeds a sink
// piece by piece, and Utf8 turns wide text into bytes for comparison.
inline text::TranslationRequest MakeRequest(int transVersion = 1,
                                            std::initializer_list<std::pair<std::u16string, std::u16string>> options = {})
{
    text::TranslationRequest request;
    request.transVersion = transVersion;
    request.documentFormat = "text";
    request.sourceLang = u"en";
    request.targetLang = u"fr";
    for (const auto& [name, value] : options) {
        request.SetOption(name, value, true);
    }
    return request;
}

inline SharedText Text(std::u16string text) { return std::make_shared<const std::u16string>(std::move(text)); }
inline SharedItems Items(std::vector<text::SentenceItem> items)
{
    return std::make_shared<const std::vector<text::SentenceItem>>(std::move(items));
}

// Writes the pieces as an engine would and answers the HRESULTs.
inline std::vector<platform::HRESULT> WritePieces(platform::ITranslationSink* sink, const std::vector<std::u16string>& pieces)
{
    std::vector<platform::HRESULT> results;
    for (const auto& piece : pieces) {
        platform::Bstr text(piece);
        // A failed write does not end the loop, so the results match the pieces one to one and in
        // order.
        results.push_back(sink->WriteSentence(text.Get()));
    }
    return results;
}

inline std::string Utf8(std::u16string_view text) { return foundation::ConvertToNarrow(text, foundation::kCodePageUtf8); }

}  // namespace server::testing
