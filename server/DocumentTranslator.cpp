// The default document translation: one engine of the pair, a memory source and a collecting sink.
#include "server/DocumentTranslator.h"

#include "foundation/CodePageConversion.h"
#include "foundation/Exceptions.h"
#include "foundation/Synchronisation.h"
#include "server/EngineCalls.h"
#include "server/EngineCatalogue.h"
#include "server/EnginePool.h"
#include "server/MemoryTranslationSource.h"
#include "server/ObjectCreation.h"
#include "server/SocketTranslationSink.h"

#include <memory>

namespace server {

// Translates a document's text with one engine and returns the collected answer. The engine is
// found and created first, then a memory source is filled with the sentences, and a sink gathers
// the output until the done event ends the wait.
bool TranslateDocumentWithEngine(RequestContext& request, platform::Socket keepAliveSocket, const std::u16string& text,
                                 std::u16string& output)
{
    output.clear();
    EngineEntry entry;
    // A composite row carries its middle language in ProgID, so no object could be created from
    // it.
    if (!FindEngineForPair(request.sourceLang, request.targetLang, entry, request.engineMode) ||
        entry.Name == kCompositeEngineName) {
        throw foundation::StringException("Translation request for unknown language pair");
    }
    auto engine = CreateObjectFromProgID(entry.ProgID).As<ITranslationEngine>(platform::IID_ITranslationEngine);
    if (!engine) {
        throw foundation::StringException("FAILED TO START ENGINE");
    }

    auto source = MemoryTranslationSource::Create();
    for (const text::SentenceItem& item : request.sentenceItems) {
        if (item.length != 0) {
            // A start beyond the text makes substr throw, while a length beyond it is cut: start
            // 8, length 5 in 10 characters gives 2.
            source->Append(std::u16string_view(text).substr(static_cast<std::size_t>(item.start),
                                                            static_cast<std::size_t>(item.length)));
        }
    }
    source->Append(u"");

    // The engine is told the pair and the UI language; a collected answer goes back into the document, so
    // it must not be scrambled.
    text::TranslationRequest copy = request;
    // The caller's value is kept if there is one, otherwise 1 is used. The options are set on the
    // copy, so the caller's request stays unchanged.
    copy.SetOption(u"CorrespondingWord", copy.GetOptionOrDefault(u"CorrespondingWord", u"1"), false);
    copy.SetOption(u"SourceLanguage", copy.sourceLang, false);
    copy.SetOption(u"TranslationLanguage", copy.targetLang, false);
    copy.SetOption(u"UILanguage", request.uiLanguageCode, false);
    copy.SetOption(u"Encrypt", u"0", true);
    foundation::Event done;
    auto sink = MakeSink<SocketTranslationSink>(
        platform::INVALID_SOCKET, keepAliveSocket, &done, source, std::make_shared<const std::u16string>(text),
        std::make_shared<const std::vector<text::SentenceItem>>(request.sentenceItems), copy, request.sourceLang);
    CallTranslate(engine.Get(), copy.optionsText, source.Get(), sink.Get());
    // The sink holds the address of the local event, so this wait has to come before the function
    // returns. It has no time limit.
    foundation::WaitAlertable(done.GetHandle(), platform::INFINITE);
    sink->DetachClient();
    // The output is filled even when the engine reported an error; only the return value tells the
    // two cases apart.
    output = foundation::ConvertToWide(sink->KeptText(), foundation::kCodePageUtf8);
    return !sink->EngineError();
}

bool AllowEveryAccount(RequestContext& /*request*/, std::int32_t /*length*/, bool /*early*/, std::string& refusal)
{
    refusal.clear();
    return true;
}

}  // namespace server
