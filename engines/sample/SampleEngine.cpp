// The sample engine's objects, its class factory and the exported entry point and live-object count.
#include "engines/sample/SampleDictionary.h"
#include "engines/sample/SampleEngineClasses.h"
#include "engines/sample/SampleText.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace sample_engine {

using namespace platform;

namespace {

// Counts Engine objects from constructor to destructor. Factories are not included.
std::atomic<long> liveObjects{0};
// Rises only for feature queries that get an answer, since GetFeatures refuses the other classes
// before it counts.
std::atomic<long> featureQueries{0};

// Each char becomes one UTF-16 unit without any decoding, which is right for ASCII names only.
std::u16string Widen(const char* text)
{
    std::string narrow(text);
    return std::u16string(narrow.begin(), narrow.end());
}

// Digits only, at most the maximum; anything else gives the default.
int SmallNumber(const std::u16string& text, int defaultValue, int maximum)
{
    // The length limit keeps the value at 99999 or less, so the int can't overflow. It also means
    // that a six-digit number gives the default and not the maximum.
    if (text.empty() || text.size() > 5) {
        return defaultValue;
    }
    int value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return defaultValue;
        }
        value = value * 10 + (c - u'0');
    }
    // With a maximum of 1000, "5000" gives 1000, while "0" is accepted and stays 0.
    return value > maximum ? maximum : value;
}

// Gives the caller a newly allocated string, which by COM convention the caller then has to free.
HRESULT Answer(BSTR* result, const std::u16string& text)
{
    if (result == nullptr) {
        return E_POINTER;
    }
    *result = SysAllocString(text);
    return *result == nullptr ? E_OUTOFMEMORY : S_OK;
}

// Clears the result before returning the error, so the caller doesn't find an old pointer there. A
// null result is accepted, unlike in Answer, because the call fails either way.
HRESULT Refuse(BSTR* result, HRESULT error)
{
    if (result != nullptr) {
        *result = nullptr;
    }
    return error;
}

// Reads the next chunk: empty S_OK answers mean "not yet", so the engine asks again after a pause.
bool NextChunk(ITranslationSource* source, std::u16string& chunk)
{
    for (;;) {
        Bstr text;
        // Any failure code counts as the end of the source; the loop doesn't tell a finished
        // source from a broken one.
        if (Failed(source->ReadSentence(text.Out()))) {
            return false;
        }
        chunk = text.Text();
        if (!chunk.empty()) {
            return true;
        }
        // The short pause keeps the thread from spinning while the source has nothing to give yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The failing class is included on purpose: it offers the dictionary interface, and the calls made
// through it then answer E_FAIL.
bool HasDictionary(Mode mode)
{
    return mode == Mode::Dictionary || mode == Mode::DictionaryB || mode == Mode::DictionaryFails;
}

// One object per class serves the engine interface and, for the dictionary classes, the dictionary.
class Engine final : public DispatchWithoutTypeInfo<ITranslationEngine>,
                     public DispatchWithoutTypeInfo<IQVSDictionaryBrowsing> {
public:
    explicit Engine(const SampleClass& sampleClass) : class_(sampleClass), name_(Widen(sampleClass.name))
    {
        ++liveObjects;
    }

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        // Both bases bring their own IUnknown and IDispatch, so the cast has to name one of them.
        // Going through ITranslationEngine each time gives the same pointer for every query, which
        // COM requires for comparing object identity.
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(static_cast<ITranslationEngine*>(this));
        } else if (iid == IID_ITranslationEngine && class_.mode != Mode::NoInterface) {
            *object = static_cast<ITranslationEngine*>(this);
        } else if (iid == IID_IQVSDictionaryBrowsing && HasDictionary(class_.mode)) {
            *object = static_cast<IQVSDictionaryBrowsing*>(this);
        } else {
            return E_NOINTERFACE;
        }
        // The pointer just stored is a new reference that the caller must release.
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++references_; }
    std::uint32_t Release() override
    {
        // The new count is kept in a local because the member is gone after the delete. Testing
        // the decremented value itself also means that only one thread can see zero.
        std::uint32_t left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT GetFeatures(BSTR options, BSTR* features) override
    {
        if (class_.mode == Mode::DictionaryFails) {
            return Refuse(features, E_FAIL);
        }
        // Classes without a dictionary answer E_NOTIMPL, which a caller can tell apart from the
        // E_FAIL of the failing class above.
        if (class_.mode != Mode::Dictionary && class_.mode != Mode::DictionaryB) {
            return Refuse(features, E_NOTIMPL);
        }
        ++featureQueries;
        std::u16string text = BstrToText(options);
        // The two working dictionary classes differ only in the support letters they report: "S"
        // and "E" for Dictionary, "I" and "B" for DictionaryB.
        bool first = class_.mode == Mode::Dictionary;
        return Answer(features, FeaturesText(first ? u"S" : u"I", first ? u"E" : u"B",
                                             OptionValue(text, u"SourceLanguage"),
                                             OptionValue(text, u"TranslationLanguage"), UserDictionaries(name_)));
    }

    HRESULT Translate(BSTR options, ITranslationSource* source, ITranslationSink* sink) override
    {
        if (source == nullptr || sink == nullptr) {
            return E_POINTER;
        }
        if (class_.mode == Mode::FailTranslate) {
            return E_FAIL;
        }
        // The options are copied into the job now, because the caller's string need not exist any
        // longer when a thread reads them. The source and sink are plain pointers here and gain no
        // reference.
        Job job{class_, BstrToText(options), source, sink};
        if (class_.mode == Mode::Scan || class_.mode == Mode::ScanNoUnix) {
            // These classes finish during the call.
            job.Run();
            // Done is called before Translate returns, so a caller must be ready for it during the
            // call.
            sink->Done(1);
            return S_OK;
        }
        // The others answer on a thread of their own, after Translate has returned, as an engine in
        // another process would. The thread keeps the engine, the source and the sink alive.
        AddRef();
        // These references are taken before the thread starts. Taken inside it, they could come
        // too late, after the caller had already released its own.
        source->AddRef();
        sink->AddRef();
        // The job is captured by value, so the thread doesn't depend on the stack frame of
        // Translate.
        std::thread([this, job]() mutable {
            job.Run();
            job.source->Release();
            // The engine reference is given up before Done, so whoever waits for Done finds this
            // thread's hold on the engine already gone. After this line the thread may use only
            // the captured job, since the engine may have been deleted.
            Release();
            job.sink->Done(1);
            // The sink goes last because Done is still called through it.
            job.sink->Release();
        }).detach();
        return S_OK;
    }

    HRESULT Reserved() override { return E_NOTIMPL; }

    HRESULT GetAlternatives(BSTR, BSTR request, BSTR* result) override
    {
        // There are three outcomes: E_NOTIMPL for a class without a dictionary, E_FAIL for the
        // failing one, and otherwise the request echoed behind the class name.
        if (!HasDictionary(class_.mode)) {
            return Refuse(result, E_NOTIMPL);
        }
        if (class_.mode == Mode::DictionaryFails) {
            return Refuse(result, E_FAIL);
        }
        return Answer(result, Echo(name_, BstrToText(request)));
    }

    HRESULT SetUserChoice(BSTR, BSTR, BSTR choice, BSTR* result) override
    {
        if (!HasDictionary(class_.mode)) {
            return Refuse(result, E_NOTIMPL);
        }
        if (class_.mode == Mode::DictionaryFails) {
            return Refuse(result, E_FAIL);
        }
        // Only the choice comes back in the answer; the other inputs are not read.
        return Answer(result, Echo(name_, BstrToText(choice)));
    }

    // The dictionary. Every call of the failing class answers E_FAIL.
    HRESULT MetaData(BSTR, BSTR* features) override
    {
        return Failing() ? Refuse(features, E_FAIL) : Answer(features, u"<MetaData><Vendor>Sample</Vendor></MetaData>");
    }

    // Writes "SampleBrowseCount" results (default 3) on a thread of its own, then Done; stops at the first
    // refused write.
    HRESULT Browse(BSTR options, BSTR searchOptions, IDispatch* browseSink) override
    {
        if (browseSink == nullptr) {
            return E_POINTER;
        }
        if (Failing()) {
            return E_FAIL;
        }
        IBrowseSink* sink = nullptr;
        // A successful query adds a reference to the sink, which the thread owns and releases at
        // its end. Failure is reported to the caller at once, before a thread exists.
        if (Failed(browseSink->QueryInterface(IID_IBrowseSink, reinterpret_cast<void**>(&sink)))) {
            return E_NOINTERFACE;
        }
        // A missing or unusable option gives 3 results and larger counts stop at 1000. "0" writes
        // no result, but Done is still called.
        int count = SmallNumber(OptionValue(BstrToText(options), u"SampleBrowseCount"), 3, 1000);
        // The search text is copied here because the thread may run after the caller has freed its
        // string.
        std::u16string search = BstrToText(searchOptions);
        AddRef();
        std::thread([this, sink, count, search] {
            for (int i = 1; i <= count; ++i) {
                Bstr result(BrowseResult(static_cast<std::size_t>(i), search));
                if (Failed(sink->WriteResults(result.Get()))) {
                    // A refused write ends the results, but the calls after the loop still run, so
                    // the sink gets its Done in this case too.
                    break;
                }
            }
            // As in Translate, the engine is released before Done. The lines after this use only
            // the captured sink.
            Release();
            sink->Done(1);
            sink->Release();
        }).detach();
        return S_OK;
    }

    HRESULT FieldUINames(BSTR, BSTR* result) override
    {
        return Failing() ? Refuse(result, E_FAIL)
                         : Answer(result, u"<Fields><Field>Headword</Field><Field>Translation</Field></Fields>");
    }

    HRESULT DictionaryInfo(BSTR, BSTR* result) override
    {
        return Failing() ? Refuse(result, E_FAIL) : Answer(result, DictionaryInfoText(UserDictionaries(name_)));
    }

    HRESULT UpdateEntry(BSTR, BSTR oldEntryInfo, BSTR newEntryInfo, BSTR* result) override
    {
        std::u16string oldEntry = BstrToText(oldEntryInfo);
        if (Failing() || oldEntry.empty()) {
            // An empty old entry is an invalid argument, but the failing class answers E_FAIL
            // whatever it is given.
            return Refuse(result, Failing() ? E_FAIL : E_INVALIDARG);
        }
        // For the entries "a" and "b" the answer is the class name in braces followed by "a => b".
        return Answer(result, Echo(name_, oldEntry + u" => " + BstrToText(newEntryInfo)));
    }

    HRESULT CreateDictionary(BSTR, BSTR dictionaryName) override
    {
        if (Failing()) {
            return E_FAIL;
        }
        // An empty name and one that already exists are both refused with E_INVALIDARG.
        return CreateUserDictionary(name_, BstrToText(dictionaryName)) ? S_OK : E_INVALIDARG;
    }

    HRESULT DeleteDictionary(BSTR, BSTR dictionaryName) override
    {
        if (Failing()) {
            return E_FAIL;
        }
        // An unknown name gives E_FAIL here, not the E_INVALIDARG that CreateDictionary uses.
        return DeleteUserDictionary(name_, BstrToText(dictionaryName)) ? S_OK : E_FAIL;
    }

    HRESULT PrivateCommand(BSTR, BSTR commandInfo, BSTR* result) override
    {
        return Failing() ? Refuse(result, E_FAIL) : Answer(result, Echo(name_, BstrToText(commandInfo)));
    }

    HRESULT ScanSentences(BSTR, ITranslationSource* source, ITranslationSink* sink) override
    {
        if (source == nullptr || sink == nullptr) {
            return E_POINTER;
        }
        // Only the two scanning classes do this work, and they do it on the caller's thread.
        if (class_.mode != Mode::Scan && class_.mode != Mode::ScanNoUnix) {
            return E_NOTIMPL;
        }
        std::u16string text;
        std::u16string chunk;
        // The whole text is collected before it is split, because a sentence may begin in one
        // chunk and end in another.
        while (NextChunk(source, chunk)) {
            text += chunk;
        }
        // The two classes differ in the flag passed here: true for Scan and false for ScanNoUnix.
        for (const SentenceSpan& span : FindSentences(text, class_.mode == Mode::Scan)) {
            Bstr piece(SentencePiece(span));
            if (Failed(sink->WriteSentence(piece.Get()))) {
                break;
            }
        }
        // Done follows after a refused write as well, so the sink hears of the end exactly once.
        sink->Done(1);
        return S_OK;
    }

private:
    // One translation: reads every chunk and writes one piece for each. Done is the caller's.
    struct Job {
        SampleClass sampleClass;
        std::u16string options;
        // The job holds no reference of its own to the source or the sink. Whoever runs it must
        // keep both alive until Run returns.
        ITranslationSource* source;
        ITranslationSink* sink;

        void Run() const
        {
            // The marker depends only on the class name and the two languages, so it is built once
            // and used for every chunk.
            std::u16string marker = MakeMarker(Widen(sampleClass.name), OptionValue(options, u"SourceLanguage"),
                                               OptionValue(options, u"TranslationLanguage"));
            // Only the exact value "1" switches this on; a missing option or any other text leaves
            // it off.
            bool correspondence = OptionValue(options, u"CorrespondingWord") == u"1";
            int delay = 0;
            if (sampleClass.mode == Mode::Slow) {
                // The delay is in milliseconds and applies to each chunk. It is 300 without the
                // option, and "99999" is cut to 60000; the other classes keep 0 and don't wait.
                delay = SmallNumber(OptionValue(options, u"SampleDelay"), 300, 60000);
            }
            std::u16string chunk;
            while (NextChunk(source, chunk)) {
                if (delay > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                }
                Bstr piece(TranslationPiece(marker, chunk, correspondence, sampleClass.mode == Mode::Errors));
                // A refused write normally stops the reading. The WritesAfterRefusal class goes on
                // writing until the source ends.
                if (Failed(sink->WriteSentence(piece.Get())) && sampleClass.mode != Mode::WritesAfterRefusal) {
                    break;
                }
            }
        }

    };

    bool Failing() const { return class_.mode == Mode::DictionaryFails; }

    // The destructor is private, so code outside the class can end an engine only through Release.
    ~Engine() { --liveObjects; }

    // The count starts at 1 for whoever creates the object, and the creator must release that
    // reference.
    std::atomic<std::uint32_t> references_{1};
    SampleClass class_;
    std::u16string name_;
};

// Makes engines for the one class it was created with. It keeps its own copy of the class
// description and passes it on to each engine.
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
            // Aggregation is not supported, so a request with an outer object is refused before
            // anything is created.
            return CLASS_E_NOAGGREGATION;
        }
        auto* engine = new Engine(class_);
        HRESULT result = engine->QueryInterface(iid, object);
        // The new engine starts with one reference and a successful query makes it two, so this
        // leaves the caller's one. If the interface was refused, the count falls from one to zero
        // and the engine is deleted here.
        engine->Release();
        return result;
    }
    // Accepted without effect: locking changes neither the live-object count nor any other state.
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
        // The class table is searched from the start, and the first entry with the requested
        // identifier decides which class the factory makes.
        if (sampleClass.clsid == *clsid) {
            auto* made = new sample_engine::Factory(sampleClass);
            HRESULT result = made->QueryInterface(*iid, factory);
            // This gives up the creator's reference as CreateInstance does: the factory lives on
            // through the caller's pointer, or is deleted if the interface was refused.
            made->Release();
            return result;
        }
    }
    // An identifier that isn't in the table leaves the factory pointer null.
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __attribute__((visibility("default"))) long WendlemarkSampleLiveObjects()
{
    // The value is a snapshot, and threads still working on translations or browse results can
    // change it right afterwards.
    return sample_engine::liveObjects.load();
}

extern "C" __attribute__((visibility("default"))) long WendlemarkSampleFeatureQueries()
{
    // The total covers all classes together and isn't reset anywhere here, so a caller has to
    // compare two readings to count the queries between them.
    return sample_engine::featureQueries.load();
}
