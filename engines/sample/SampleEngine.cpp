// The sample engine's objects, its class factory and the exported entry point and live-object count.
#include "engines/sample/SampleEngineClasses.h"
#include "engines/sample/SampleText.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace sample_engine {

using namespace platform;

namespace {

std::atomic<long> liveObjects{0};

// Reads the next chunk: empty S_OK answers mean "not yet", so the engine asks again after a pause.
bool NextChunk(ITranslationSource* source, std::u16string& chunk)
{
    for (;;) {
        Bstr text;
        if (Failed(source->ReadSentence(text.Out()))) {
            return false;
        }
        chunk = text.Text();
        if (!chunk.empty()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class Engine final : public DispatchWithoutTypeInfo<ITranslationEngine> {
public:
    explicit Engine(const SampleClass& sampleClass) : class_(sampleClass) { ++liveObjects; }

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
        } else if (iid == IID_ITranslationEngine && class_.mode != Mode::NoInterface) {
            *object = static_cast<ITranslationEngine*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++references_; }
    std::uint32_t Release() override
    {
        std::uint32_t left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT GetFeatures(BSTR, BSTR* features) override
    {
        if (features != nullptr) {
            *features = nullptr;
        }
        return E_NOTIMPL;
    }

    HRESULT Translate(BSTR options, ITranslationSource* source, ITranslationSink* sink) override
    {
        if (source == nullptr || sink == nullptr) {
            return E_POINTER;
        }
        if (class_.mode == Mode::FailTranslate) {
            return E_FAIL;
        }
        Job job{class_, BstrToText(options), source, sink};
        if (class_.mode == Mode::Scan || class_.mode == Mode::ScanNoUnix) {
            // These classes finish during the call.
            job.Run();
            sink->Done(1);
            return S_OK;
        }
        // The others answer on a thread of their own, after Translate has returned, as an engine in
        // another process would. The thread keeps the engine, the source and the sink alive.
        AddRef();
        source->AddRef();
        sink->AddRef();
        std::thread([this, job]() mutable {
            job.Run();
            job.source->Release();
            Release();
            job.sink->Done(1);
            job.sink->Release();
        }).detach();
        return S_OK;
    }

    HRESULT Reserved() override { return E_NOTIMPL; }

    HRESULT GetAlternatives(BSTR, BSTR, BSTR* result) override
    {
        if (result != nullptr) {
            *result = nullptr;
        }
        return E_NOTIMPL;
    }

    HRESULT SetUserChoice(BSTR, BSTR, BSTR, BSTR* result) override
    {
        if (result != nullptr) {
            *result = nullptr;
        }
        return E_NOTIMPL;
    }

    HRESULT ScanSentences(BSTR, ITranslationSource* source, ITranslationSink* sink) override
    {
        if (source == nullptr || sink == nullptr) {
            return E_POINTER;
        }
        if (class_.mode != Mode::Scan && class_.mode != Mode::ScanNoUnix) {
            return E_NOTIMPL;
        }
        std::u16string text;
        std::u16string chunk;
        while (NextChunk(source, chunk)) {
            text += chunk;
        }
        for (const SentenceSpan& span : FindSentences(text, class_.mode == Mode::Scan)) {
            Bstr piece(SentencePiece(span));
            if (Failed(sink->WriteSentence(piece.Get()))) {
                break;
            }
        }
        sink->Done(1);
        return S_OK;
    }

private:
    // One translation: reads every chunk and writes one piece for each. Done is the caller's.
    struct Job {
        SampleClass sampleClass;
        std::u16string options;
        ITranslationSource* source;
        ITranslationSink* sink;

        void Run() const
        {
            std::u16string marker = MakeMarker(Widen(sampleClass.name), OptionValue(options, u"SourceLanguage"),
                                               OptionValue(options, u"TranslationLanguage"));
            bool correspondence = OptionValue(options, u"CorrespondingWord") == u"1";
            int delay = 0;
            if (sampleClass.mode == Mode::Slow) {
                delay = DelayMilliseconds(OptionValue(options, u"SampleDelay"));
            }
            std::u16string chunk;
            while (NextChunk(source, chunk)) {
                if (delay > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                }
                Bstr piece(TranslationPiece(marker, chunk, correspondence, sampleClass.mode == Mode::Errors));
                if (Failed(sink->WriteSentence(piece.Get())) && sampleClass.mode != Mode::WritesAfterRefusal) {
                    break;
                }
            }
        }

        // Digits only, at most a minute; anything else gives the default of 300.
        static int DelayMilliseconds(const std::u16string& text)
        {
            if (text.empty() || text.size() > 5) {
                return 300;
            }
            int value = 0;
            for (char16_t c : text) {
                if (c < u'0' || c > u'9') {
                    return 300;
                }
                value = value * 10 + (c - u'0');
            }
            return value > 60000 ? 60000 : value;
        }

        static std::u16string Widen(const char* text)
        {
            std::string narrow(text);
            return std::u16string(narrow.begin(), narrow.end());
        }
    };

    ~Engine() { --liveObjects; }

    std::atomic<std::uint32_t> references_{1};
    SampleClass class_;
};

class Factory final : public IClassFactory {
public:
    explicit Factory(const SampleClass& sampleClass) : class_(sampleClass) {}

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) {
            return E_NOINTERFACE;
        }
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++references_; }
    std::uint32_t Release() override
    {
        std::uint32_t left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        auto* engine = new Engine(class_);
        HRESULT result = engine->QueryInterface(iid, object);
        engine->Release();
        return result;
    }
    HRESULT LockServer(std::int32_t) override { return S_OK; }

private:
    ~Factory() = default;

    std::atomic<std::uint32_t> references_{1};
    SampleClass class_;
};

}  // namespace

}  // namespace sample_engine

extern "C" __attribute__((visibility("default"))) platform::HRESULT WendlemarkGetClassObject(
    const platform::CLSID* clsid, const platform::IID* iid, void** factory)
{
    using namespace platform;
    if (clsid == nullptr || iid == nullptr || factory == nullptr) {
        return E_POINTER;
    }
    *factory = nullptr;
    for (const sample_engine::SampleClass& sampleClass : sample_engine::kSampleClasses) {
        if (sampleClass.clsid == *clsid) {
            auto* made = new sample_engine::Factory(sampleClass);
            HRESULT result = made->QueryInterface(*iid, factory);
            made->Release();
            return result;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __attribute__((visibility("default"))) long WendlemarkSampleLiveObjects()
{
    return sample_engine::liveObjects.load();
}
