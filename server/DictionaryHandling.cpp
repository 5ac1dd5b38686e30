// The dictionary commands: browsing, alternative words and the user's choice, dictionary meta data and
// information, user dictionaries, entry updates and private commands, each answered by the pair's engine.
#include "server/BrowseSink.h"
#include "server/EngineCalls.h"
#include "server/EngineCatalogue.h"
#include "server/EngineFeaturesCache.h"
#include "server/EnginePool.h"
#include "server/EngineTranslationTexts.h"
#include "server/HTTPConnectionThread.h"
#include "server/ObjectCreation.h"
#include "server/TranslationBackEnd.h"
#include "foundation/Synchronisation.h"
#include "text/AlternativeInfo.h"
#include "text/ElementReading.h"
#include "text/XMLBuilders.h"

namespace server {
namespace {

using platform::ComPtr;

// The catalogue row of the request's pair when one engine serves it alone.
bool FindDirectEngine(const text::TranslationRequest& request, EngineEntry& entry)
{
    // A composite row is refused because its ProgID is not an engine: BuildGetAlternateWordsReply
    // reads the intermediate language from that field. A caller must therefore not create an
    // object from the entry when this gives false.
    return FindEngineForPair(request.sourceLang, request.targetLang, entry, request.engineMode) &&
           entry.Name != kCompositeEngineName;
}

template <class Interface>
ComPtr<Interface> CreateEngine(const EngineEntry& entry, const platform::IID& iid)
{
    // Callers test the result for null: for an engine that has to exist it becomes a start
    // failure, for an optional dictionary an empty answer.
    return CreateObjectFromProgID(entry.ProgID).As<Interface>(iid);
}

// The pair's own engine with the interface, or the localised refusals.
template <class Interface>
ComPtr<Interface> StartDirectEngine(const text::TranslationRequest& request, const platform::IID& iid)
{
    EngineEntry entry;
    if (!FindDirectEngine(request, entry)) {
        // A pair served by two engines ends here too, although the catalogue knows it.
        ThrowUnknownLanguagePair();
    }
    ComPtr<Interface> engine = CreateEngine<Interface>(entry, iid);
    if (!engine) {
        ThrowEngineStartFailure();
    }
    return engine;
}

// The pair's own engine's dictionary; null when the pair has none.
ComPtr<platform::IQVSDictionaryBrowsing> FindDictionary(const text::TranslationRequest& request)
{
    EngineEntry entry;
    if (!FindDirectEngine(request, entry)) {
        return {};
    }
    return CreateEngine<platform::IQVSDictionaryBrowsing>(entry, platform::IID_IQVSDictionaryBrowsing);
}

// Runs a dictionary call when the pair has a dictionary; any failure gives the fallback answer.
template <class Call>
std::u16string CallDictionary(const text::TranslationRequest& request, std::u16string_view fallback, Call call)
{
    // The lookup stands inside the try as well, so a failure to create the engine also gives the
    // fallback. A pair without a dictionary gets an empty answer instead, even where the fallback
    // is "Error". Request parsing happens in the callers, before this point, so its exceptions
    // still reach them.
    try {
        ComPtr<platform::IQVSDictionaryBrowsing> dictionary = FindDictionary(request);
        return dictionary ? call(dictionary.Get()) : std::u16string();
    } catch (...) {
        return std::u16string(fallback);
    }
}

// The fallback of the commands that create, delete, update or run something; the plain queries
// fall back to an empty answer.
constexpr std::u16string_view kErrorAnswer = u"Error";

// The first range whose number is the wanted one, or null.
const text::CorrespondenceRange* RangeNumbered(const std::vector<text::CorrespondenceRange>& ranges, int number)
{
    for (const auto& range : ranges) {
        if (range.number == number) {
            // Points into the caller's vector, so it is valid only until that vector is changed or
            // replaced.
            return &range;
        }
    }
    return nullptr;
}

}  // namespace

// Streams the dictionary's answer straight to the client through a sink, instead of returning a
// text for the caller to send. The caller's socket is set to INVALID_SOCKET once the sink has it,
// so the caller must not write to or close the connection afterwards.
void HTTPConnectionThread::BuildBrowseReply(Socket* socket, const std::u16string& body)
{
    if (sourceText.empty()) {
        ParseBrowseRequest(body);
    } else {
        ParseRequestArgs(body);
    }
    // Started before the socket changes hands: if the pair is refused here, the caller still has
    // its socket and can send the error.
    ComPtr<platform::IQVSDictionaryBrowsing> dictionary =
        StartDirectEngine<platform::IQVSDictionaryBrowsing>(*this, platform::IID_IQVSDictionaryBrowsing);
    foundation::Event completion;
    // The sink owns the socket from here on, also when the engine call fails below.
    Socket client = *socket;
    *socket = platform::INVALID_SOCKET;
    auto sink = ComPtr<BrowseSink>::Attach(new BrowseSink(client, &completion));
    try {
        CallBrowse(dictionary.Get(), optionsText, sourceText, sink.Get());
    } catch (...) {
        // The answer's head may be out already: the client sees a cut answer, never a late write.
        sink->CloseClient();
        throw;
    }
    // The sink holds the address of the local event, so this method must not return before the
    // sink has signalled it. The client is closed only afterwards, when the answer is complete.
    foundation::WaitAlertable(completion.GetHandle(), platform::INFINITE);
    sink->CloseClient();
}

// Asks the pair's engine for alternatives to a chosen word. With one engine the client's info goes
// through unchanged. With two, the info is rewritten until it describes the second step alone,
// from intermediate to final text, and the second engine gets it.
std::u16string HTTPConnectionThread::BuildGetAlternateWordsReply(const std::u16string& body)
{
    ParseRequestArgs(body);
    std::u16string info = text::GetElementTextW(body, u"AlternativesInfo");
    EngineEntry entry;
    if (!FindEngineForPair(sourceLang, targetLang, entry, engineMode)) {
        ThrowUnknownLanguagePair();
    }
    if (entry.Name != kCompositeEngineName) {
        auto engine = CreateEngine<platform::ITranslationEngine>(entry, platform::IID_ITranslationEngine);
        if (!engine) {
            ThrowEngineStartFailure();
        }
        return CallGetAlternatives(engine.Get(), optionsText, info);
    }

    // Two engines: the word was chosen in the final translation, which the second engine made from the
    // intermediate translation; that engine is asked, with the word carried over to its source ranges.
    text::AlternativeInfo first;
    // The outer info covers the whole way from source to final text; its intermediateTranslation
    // is itself the XML of a second info, for the step from source to intermediate text. Without
    // it the word cannot be traced, and the answer is empty.
    first.FromXML(info);
    if (first.intermediateTranslation.empty()) {
        return {};
    }
    text::AlternativeInfo second;
    second.FromXML(first.intermediateTranslation);
    // The two infos number their ranges independently, so the word is matched by its start offset
    // in the source text. Example: index 3 is the outer source range starting at 10; the inner
    // source range starting at 10 has number 5, so linked becomes 5.
    const text::CorrespondenceRange* chosen = RangeNumbered(first.correspondence.sourceRanges, first.index);
    // With no such range the offset is -1, which matches no range that starts at 0 or later, and
    // linked stays 0.
    const int offset = chosen != nullptr ? chosen->start : -1;
    int linked = 0;
    for (const auto& range : second.correspondence.sourceRanges) {
        if (range.start == offset) {
            linked = range.number;
            break;
        }
    }
    // Gives the linked range the number the client chose. In the example the inner translation
    // range 5 becomes 3. Ranges before it get 666, so none of them can carry the index by chance;
    // the loop stops at the match, and later ranges keep their numbers.
    for (auto& range : second.correspondence.translationRanges) {
        if (range.number == linked) {
            range.number = first.index;
            break;
        }
        range.number = 666;
    }
    // The intermediate text becomes the source text and its renumbered ranges the source ranges,
    // while the index stays as it was. This replaces the ranges that chosen points into, so chosen
    // must not be used from here on.
    first.sourceText = second.translation;
    first.intermediateTranslation.clear();
    first.correspondence.sourceRanges = second.correspondence.translationRanges;

    const std::u16string intermediate = entry.ProgID;
    // A copy, so preparing the second step leaves the request itself alone; the engine is called
    // with the copy's options.
    text::TranslationRequest hop = *this;
    CurrentTranslationBackEnd()->PrepareEngineCall(*this, hop, intermediate, targetLang);
    EngineEntry secondEntry;
    // Looked up in normal mode whatever mode the request has. Another composite row is refused,
    // since only one intermediate step is resolved here.
    if (!FindEngineForPair(intermediate, targetLang, secondEntry, kEngineModeNormal) ||
        secondEntry.Name == kCompositeEngineName) {
        ThrowEngineStartFailure();
    }
    auto engine = CreateEngine<platform::ITranslationEngine>(secondEntry, platform::IID_ITranslationEngine);
    if (!engine) {
        ThrowEngineStartFailure();
    }
    return CallGetAlternatives(engine.Get(), hop.optionsText, first.ToXML());
}

// Unlike the query for alternatives, this works only for a pair with a single engine: a composite
// pair is refused as unknown, and no second step is worked out.
std::u16string HTTPConnectionThread::BuildSetAlternateWordReply(const std::u16string& body)
{
    ParseRequestArgs(body);
    std::u16string info = text::GetElementTextW(body, u"AlternativesInfo");
    std::u16string choice = text::GetElementTextW(body, u"UserChoice");
    auto engine = StartDirectEngine<platform::ITranslationEngine>(*this, platform::IID_ITranslationEngine);
    return CallUpdateEntry(engine.Get(), optionsText, info, choice);
}

std::u16string HTTPConnectionThread::BuildGetDictionaryMetaDataReply(const std::u16string& body)
{
    ParseRequestArgs(body);
    // An empty answer can mean no dictionary, a failure or no meta data.
    return CallDictionary(*this, u"", [&](auto* dictionary) { return CallMetaData(dictionary, optionsText); });
}

std::u16string HTTPConnectionThread::BuildGetFieldUINamesReply(const std::u16string& body)
{
    ParseRequestArgs(body);
    return CallDictionary(*this, u"", [&](auto* dictionary) { return CallFieldUINames(dictionary, optionsText); });
}

std::u16string HTTPConnectionThread::BuildGetDictionaryInfoReply(const std::u16string& body)
{
    ParseRequestArgs(body);
    return CallDictionary(*this, u"",
                          [&](auto* dictionary) { return CallDictionaryInfo(dictionary, optionsText); });
}

std::u16string HTTPConnectionThread::BuildCreateDictionaryReply(const std::u16string& body)
{
    ParseRequestArgs(body);
    std::u16string name = text::GetElementTextW(body, u"Dictionary");
    return CallDictionary(*this, kErrorAnswer, [&](auto* dictionary) {
        CallCreateDictionary(dictionary, optionsText, name);
        // Dropped only after the engine has created the dictionary: if that call throws, the
        // cached features stay. If dropping throws, the answer is "Error" although the dictionary
        // exists.
        DropEngineFeaturesCache(UserDictionaryFolderName(*this));
        return std::u16string();
    });
}

std::u16string HTTPConnectionThread::BuildDeleteDictionaryReply(const std::u16string& body)
{
    ParseRequestArgs(body);
    std::u16string name = text::GetElementTextW(body, u"Dictionary");
    return CallDictionary(*this, kErrorAnswer, [&](auto* dictionary) {
        CallDeleteDictionary(dictionary, optionsText, name);
        // As for creation, the cached features of the user's folder go only once the deletion has
        // succeeded.
        DropEngineFeaturesCache(UserDictionaryFolderName(*this));
        return std::u16string();
    });
}

std::u16string HTTPConnectionThread::BuildUpdateEntryReply(const std::u16string& body)
{
    ParseRequestArgs(body);
    std::u16string oldEntry = text::GetElementTextW(body, u"OldEntry");
    std::u16string newEntry = text::GetElementTextW(body, u"NewEntry");
    // Here the engine's own text is the answer, so the client gets "Error" only when something
    // threw.
    return CallDictionary(*this, kErrorAnswer, [&](auto* dictionary) {
        return CallUpdateEntry(dictionary, optionsText, oldEntry, newEntry);
    });
}

std::u16string HTTPConnectionThread::BuildPrivateCommandReply(const std::u16string& body)
{
    ParseRequestArgs(body);
    std::u16string command = text::GetElementTextW(body, u"PrivateCommand");
    return CallDictionary(*this, kErrorAnswer,
                          [&](auto* dictionary) { return CallPrivateCommand(dictionary, optionsText, command); });
}

void HTTPConnectionThread::HandleGetAlternateWords(const std::u16string& body)
{
    // The reply is built completely before sending starts, so an exception from the builder leaves
    // the connection with nothing written by this handler. The handlers below work the same way.
    SendUtf8Reply(BuildGetAlternateWordsReply(body), true);
}

void HTTPConnectionThread::HandleSetAlternateWord(const std::u16string& body)
{
    // The engine's bare text is wrapped in a Sentence element; the other handlers send the built
    // text as it is.
    SendUtf8Reply(text::MakeElement(u"Sentence", BuildSetAlternateWordReply(body)), true);
}

void HTTPConnectionThread::HandleGetDictionaryMetaData(const std::u16string& body)
{
    SendUtf8Reply(BuildGetDictionaryMetaDataReply(body), true);
}

void HTTPConnectionThread::HandleGetFieldUINames(const std::u16string& body)
{
    SendUtf8Reply(BuildGetFieldUINamesReply(body), true);
}

void HTTPConnectionThread::HandleGetDictionaryInfo(const std::u16string& body)
{
    SendUtf8Reply(BuildGetDictionaryInfoReply(body), true);
}

void HTTPConnectionThread::HandleCreateDictionary(const std::u16string& body)
{
    // Success gives an empty text, which is still sent as a reply.
    SendUtf8Reply(BuildCreateDictionaryReply(body), true);
}

void HTTPConnectionThread::HandleDeleteDictionary(const std::u16string& body)
{
    SendUtf8Reply(BuildDeleteDictionaryReply(body), true);
}

void HTTPConnectionThread::HandleUpdateEntry(const std::u16string& body)
{
    SendUtf8Reply(BuildUpdateEntryReply(body), true);
}

void HTTPConnectionThread::HandlePrivateCommand(const std::u16string& body)
{
    SendUtf8Reply(BuildPrivateCommandReply(body), true);
}

}  // namespace server
