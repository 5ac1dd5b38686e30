// Engine translation: the cache paths, one engine or two, and the dropping of engines that report errors.
#include "server/EngineTranslation.h"

#include "foundation/CodePageConversion.h"
#include "foundation/Synchronisation.h"
#include "platform/TickCount.h"
#include "server/CompositeSocketTranslationSink.h"
#include "server/ConnectionList.h"
#include "server/EngineCalls.h"
#include "server/EngineOptions.h"
#include "server/EnginePool.h"
#include "server/EngineTranslationTexts.h"
#include "server/LogLines.h"
#include "server/ObjectCreation.h"
#include "server/PassThruSink.h"
#include "server/ScopedOptionOverride.h"
#include "server/SocketTranslationSink.h"
#include "server/SocketWriter.h"
#include "server/TextLogs.h"
#include "server/TranslationCache.h"

#include <algorithm>

namespace server {

namespace {

using platform::INVALID_SOCKET;

platform::ComPtr<platform::ITranslationEngine> CreateEngine(const std::u16string& progId)
{
    platform::ComPtr<platform::IDispatch> object = CreateObjectFromProgID(progId);
    auto engine = object.As<platform::ITranslationEngine>(platform::IID_ITranslationEngine);
    if (!engine) {
        ThrowEngineStartFailure();
    }
    return engine;
}

// The source characters of every item with a length, in item order, then the end marker.
platform::ComPtr<MemoryTranslationSource> MakeItemSource(const std::u16string& text,
                                                        const std::vector<text::SentenceItem>& items)
{
    auto source = MemoryTranslationSource::Create();
    for (const text::SentenceItem& item : items) {
        if (item.length == 0) {
            continue;
        }
        // Ranges are clipped to the text: items may come from a scanning engine or a client's batch.
        const std::size_t start = std::min<std::size_t>(static_cast<std::size_t>(std::max(item.start, 0)), text.size());
        const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(std::max(item.length, 0)),
                                                         text.size() - start);
        source->Append(std::u16string_view(text).substr(start, length));
    }
    source->Append(u"");
    return source;
}

void WaitForDone(const foundation::Event& event)
{
    foundation::WaitAlertable(event.GetHandle(), platform::INFINITE);
}

// The socket of the field, which is -1 from now on: whoever receives it owns it.
Socket TakeSocket(Socket* field)
{
    if (field == nullptr) {
        return INVALID_SOCKET;
    }
    Socket socket = *field;
    *field = INVALID_SOCKET;
    return socket;
}

// Runs the engine call on a sink that has written the answer's head; a failed call ends the answer with
// the sink's closing (the error element when nothing was written) before the exception goes on.
void CallTranslateOnSink(platform::ITranslationEngine* engine, const std::u16string& options,
                         platform::ITranslationSource* source, SocketTranslationSink& sink)
{
    try {
        CallTranslate(engine, options, source, &sink);
    } catch (...) {
        sink.Done(0);
        sink.DetachClient();
        throw;
    }
}

// Waits for the first engine of a two-hop translation on every way out, once it was called.
class FirstHopWait {
public:
    explicit FirstHopWait(const foundation::Event& event) : event_(event) {}
    ~FirstHopWait()
    {
        if (armed_) {
            WaitForDone(event_);
        }
    }
    FirstHopWait(const FirstHopWait&) = delete;
    FirstHopWait& operator=(const FirstHopWait&) = delete;

    void Arm() { armed_ = true; }
    // Waits once: the completion event resets itself when a wait takes it.
    void WaitNow()
    {
        if (armed_) {
            WaitForDone(event_);
            armed_ = false;
        }
    }

private:
    const foundation::Event& event_;
    bool armed_ = false;
};

void PauseWhenBusy()
{
    if (ConnectionList::Count() > 1) {
        platform::SleepMilliseconds(10);
    }
}

}  // namespace

std::string TranslateSingleEngine(RequestContext& request, const std::u16string& progId, Socket* clientSocket,
                                  Socket keepAliveSocket, const SharedText& sourceText, const SharedItems& items,
                                  std::u16string& badEngine)
{
    badEngine.clear();
    PauseWhenBusy();
    auto engine = CreateEngine(progId);
    auto source = MakeItemSource(*sourceText, *items);
    foundation::Event done;
    auto sink = MakeSink<SocketTranslationSink>(TakeSocket(clientSocket), keepAliveSocket, &done, source, sourceText,
                                                items, text::TranslationRequest(request), request.sourceLang);
    CallTranslateOnSink(engine.Get(), request.optionsText, source.Get(), *sink.Get());
    WaitForDone(done);
    sink->DetachClient();
    if (sink->EngineError()) {
        badEngine = progId;
    }
    return sink->KeptText();
}

std::string TranslateComposite(RequestContext& request, const EngineEntry& twoHop, Socket* clientSocket,
                               Socket keepAliveSocket, const SharedText& sourceText, const SharedItems& items,
                               std::vector<std::u16string>& badEngines)
{
    badEngines.clear();
    const std::u16string& pivot = twoHop.ProgID;
    auto firstHop = std::make_shared<FirstHopResults>();
    foundation::Event firstDone;
    auto pass = MakeSink<PassThruSink>(&firstDone, sourceText, items, text::TranslationRequest(request), firstHop);

    text::TranslationRequest a(request);
    PrepareEngineCall(request, a, request.sourceLang, pivot);
    EngineEntry firstEntry;
    if (!FindEngineForPair(request.sourceLang, pivot, firstEntry, kEngineModeNormal)) {
        ThrowUnknownLanguagePair();
    }
    PauseWhenBusy();
    auto firstEngine = CreateEngine(firstEntry.ProgID);
    auto source1 = MakeItemSource(*sourceText, *items);

    text::TranslationRequest b(request);
    PrepareEngineCall(request, b, pivot, request.targetLang);
    EngineEntry secondEntry;
    if (!FindEngineForPair(pivot, request.targetLang, secondEntry, kEngineModeNormal)) {
        ThrowUnknownLanguagePair();
    }

    FirstHopWait firstHopWait(firstDone);
    CallTranslate(firstEngine.Get(), a.optionsText, source1.Get(), pass.Get());
    firstHopWait.Arm();
    if (firstEntry.ProgID == secondEntry.ProgID) {
        // One engine for both hops: the second call waits until the first is done.
        firstHopWait.WaitNow();
    }

    auto secondEngine = CreateEngine(secondEntry.ProgID);
    foundation::Event secondDone;
    auto composite = MakeSink<CompositeSocketTranslationSink>(TakeSocket(clientSocket), keepAliveSocket, &secondDone,
                                                              source1, sourceText, items, b, request.sourceLang,
                                                              firstHop);
    CallTranslateOnSink(secondEngine.Get(), b.optionsText, pass->NextSource().Get(), *composite.Get());
    WaitForDone(secondDone);
    composite->DetachClient();
    firstHopWait.WaitNow();
    if (pass->EngineError()) {
        badEngines.push_back(firstEntry.ProgID);
    }
    if (composite->EngineError() && (badEngines.empty() || badEngines.front() != secondEntry.ProgID)) {
        badEngines.push_back(secondEntry.ProgID);
    }
    return composite->KeptText();
}

void RemoveBadEngine(const std::u16string& progId)
{
    AppendToErrorLog(FormatBadEngineLine(progId));
    TheEnginePool().Remove(progId);
}

bool TranslateWithCache(RequestContext& request, Socket* clientSocket, Socket keepAliveSocket, bool keepEncrypt,
                        const std::u16string& sourceText, std::u16string& out)
{
    out.clear();
    ScopedOptionOverride encryptOff(request, u"Encrypt", u"0", u"0", keepEncrypt);
    Socket noSocket = INVALID_SOCKET;
    if (clientSocket == nullptr) {
        clientSocket = &noSocket;
    }

    std::shared_ptr<TranslationCache> cache = CurrentTranslationCache();
    int status = kCacheNone;
    std::string key;
    if (cache->ShouldCache(request, sourceText.size())) {
        key = MakeCacheKey(request, sourceText);
        status = std::min(cache->CheckCacheStatus(request, key), static_cast<int>(kCacheStored));
    }

    // The field on which this call sends the whole answer itself, when it does.
    Socket* sendOn = nullptr;
    std::string answer;
    if (status == kCacheStored) {
        answer = cache->GetFromTranslationCache(key, request.accountId);
        // A stored entry that cannot be read is translated afresh rather than answered with nothing.
        if (answer.empty()) {
            status = kCacheNone;
        } else if (*clientSocket != INVALID_SOCKET) {
            sendOn = clientSocket;
        }
    }
    if (status != kCacheStored) {
        Socket collected = INVALID_SOCKET;
        Socket* sinkSocket = clientSocket;
        if (status == kCacheStoreAfter && *clientSocket != INVALID_SOCKET) {
            // The answer is collected for the cache and sent whole; blanks keep the client waiting.
            if (keepAliveSocket == INVALID_SOCKET) {
                keepAliveSocket = *clientSocket;
            }
            sinkSocket = &collected;
            sendOn = clientSocket;
        }
        EngineEntry entry;
        if (!FindEngine(request, entry)) {
            ThrowUnknownLanguagePair();
        }
        auto text = std::make_shared<const std::u16string>(sourceText);
        auto items = std::make_shared<const std::vector<text::SentenceItem>>(request.sentenceItems);
        // A failure while collecting leaves the socket in its field, for the error answer.
        std::vector<std::u16string> badEngines;
        if (entry.Name == kCompositeEngineName) {
            answer = TranslateComposite(request, entry, sinkSocket, keepAliveSocket, text, items, badEngines);
        } else {
            std::u16string badEngine;
            answer = TranslateSingleEngine(request, entry.ProgID, sinkSocket, keepAliveSocket, text, items, badEngine);
            if (!badEngine.empty()) {
                badEngines.push_back(badEngine);
            }
        }
        if (!badEngines.empty()) {
            for (const std::u16string& progId : badEngines) {
                RemoveBadEngine(progId);
            }
            // A collected answer goes to its client as it would have been streamed; it is never stored.
            if (sendOn != nullptr) {
                try {
                    SendNarrowString(*sendOn, answer);
                } catch (...) {
                }
                CloseClientSocket(sendOn);
            }
            return false;
        }
    }

    out = foundation::BytesToWide(answer, foundation::kCodePageUtf8, false);
    if (sendOn != nullptr) {
        try {
            if (!out.empty()) {
                SendNarrowString(*sendOn, answer);
            }
        } catch (...) {
            CloseClientSocket(sendOn);
            throw;
        }
        CloseClientSocket(sendOn);
    }
    if (status == kCacheStoreAfter) {
        cache->AddToTranslationCache(key, request.accountId, answer);
    }
    return true;
}

}  // namespace server
