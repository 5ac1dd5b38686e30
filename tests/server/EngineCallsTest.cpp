// Tests of the engine call wrappers: the slot called, the texts passed, results, failures and references.
#include "foundation/Exceptions.h"
#include "server/EngineCalls.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace platform;
using namespace server;

namespace {

// Records each call as the method name and its texts; answers a chosen result and out text.
class FakeEngine final : public DispatchWithoutTypeInfo<ITranslationEngine> {
public:
    // Refuses each interface it is asked for and leaves the out pointer alone, so a wrapper has to
    // work through the pointer it was given.
    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    std::uint32_t AddRef() override { return ++references; }
    // Only counts down and never deletes, because the tests keep the fakes on the stack. The count
    // can therefore still be read after the wrapper has returned.
    std::uint32_t Release() override { return --references; }

    HRESULT GetFeatures(BSTR a, BSTR* out) override { return Record("GetFeatures", {a}, out); }
    HRESULT Translate(BSTR a, ITranslationSource* s, ITranslationSink* k) override
    {
        // Just the addresses are kept, and nothing in the fake dereferences them. That lets the
        // tests pass invented pointers.
        objects = {s, k};
        return Record("Translate", {a}, nullptr);
    }
    HRESULT Reserved() override { return Record("Reserved", {}, nullptr); }
    HRESULT GetAlternatives(BSTR a, BSTR b, BSTR* out) override { return Record("GetAlternatives", {a, b}, out); }
    HRESULT SetUserChoice(BSTR a, BSTR b, BSTR c, BSTR* out) override
    {
        return Record("SetUserChoice", {a, b, c}, out);
    }
    HRESULT ScanSentences(BSTR a, ITranslationSource* s, ITranslationSink* k) override
    {
        objects = {s, k};
        return Record("ScanSentences", {a}, nullptr);
    }

    // Both fakes end up here. The texts are copied into strings of the fake's own, since the tests
    // look at them after the wrapper has returned and the BSTRs belong to the caller.
    HRESULT Record(const char* name, std::vector<BSTR> texts, BSTR* out)
    {
        called = name;
        // One fake may take several calls in a test; without the clear, the texts of earlier calls
        // would stay in front of the new ones.
        passed.clear();
        for (BSTR text : texts) {
            passed.push_back(BstrToText(text));
        }
        // Sampled while the call is running, as a reference held only for its duration is gone
        // again by the time the test can look.
        referencesDuringCall = references;
        if (out != nullptr) {
            // The wrapper must hand in a null BSTR. The answer is a new string for the caller to
            // free, and SysAllocString copies only up to the first NUL.
            EXPECT_EQ(*out, nullptr);
            *out = outText ? SysAllocString(*outText) : nullptr;
        }
        // The out text has been set even if this is a failure code, so a failing call with an out
        // parameter hands back an allocated string as well.
        return result;
    }

    // Starts at 1 for the test's own reference; a wrapper that balances its AddRef and Release
    // brings it back to 1.
    std::uint32_t references = 1;
    std::uint32_t referencesDuringCall = 0;
    std::string called;
    std::vector<std::u16string> passed;
    // Written only by the calls that take objects. Other calls leave the previous addresses in
    // place.
    std::vector<const void*> objects;
    HRESULT result = S_OK;
    // Without a value the out BSTR is null, which is a different answer from an allocated empty
    // string.
    std::optional<std::u16string> outText = u"answer";
};

// Forwards its calls and even its reference count to the embedded recorder, so a test can check
// either fake through one FakeEngine reference.
class FakeDictionary final : public DispatchWithoutTypeInfo<IQVSDictionaryBrowsing> {
public:
    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    std::uint32_t AddRef() override { return ++engine.references; }
    std::uint32_t Release() override { return --engine.references; }

    HRESULT MetaData(BSTR a, BSTR* out) override { return engine.Record("MetaData", {a}, out); }
    HRESULT Browse(BSTR a, BSTR b, IDispatch* sink) override
    {
        engine.objects = {sink};
        return engine.Record("Browse", {a, b}, nullptr);
    }
    HRESULT FieldUINames(BSTR a, BSTR* out) override { return engine.Record("FieldUINames", {a}, out); }
    HRESULT DictionaryInfo(BSTR a, BSTR* out) override { return engine.Record("DictionaryInfo", {a}, out); }
    HRESULT UpdateEntry(BSTR a, BSTR b, BSTR c, BSTR* out) override
    {
        return engine.Record("UpdateEntry", {a, b, c}, out);
    }
    HRESULT CreateDictionary(BSTR a, BSTR b) override { return engine.Record("CreateDictionary", {a, b}, nullptr); }
    HRESULT DeleteDictionary(BSTR a, BSTR b) override { return engine.Record("DeleteDictionary", {a, b}, nullptr); }
    HRESULT PrivateCommand(BSTR a, BSTR b, BSTR* out) override
    {
        return engine.Record("PrivateCommand", {a, b}, out);
    }

    FakeEngine engine;  // the recorder
};

// One wrapper call and what the fake should have seen. The method can differ from the wrapper's
// name: CallMetaData on an engine reaches GetFeatures, and CallUpdateEntry on an engine reaches
// SetUserChoice.
struct Case {
    const char* wrapper;
    std::function<std::u16string(FakeEngine&, FakeDictionary&)> call;
    bool onDictionary;
    const char* method;
    std::vector<std::u16string> texts;
    // False for wrappers without a text result; their lambdas return an empty string so that all
    // cases share one signature.
    bool returnsText;
};

std::vector<Case> Cases()
{
    // Invented addresses that are only passed along. The lambdas capture them by value because
    // they run after this function has returned.
    auto* source = reinterpret_cast<ITranslationSource*>(0x10);
    auto* sink = reinterpret_cast<ITranslationSink*>(0x20);
    return {
        {"CallMetaData(engine)", [](auto& e, auto&) { return CallMetaData(&e, u"o"); }, false, "GetFeatures", {u"o"},
         true},
        {"CallTranslate",
         [=](auto& e, auto&) {
             CallTranslate(&e, u"o", source, sink);
             return std::u16string();
         },
         false, "Translate", {u"o"}, false},
        {"CallScanSentences",
         [=](auto& e, auto&) {
             CallScanSentences(&e, u"o", source, sink);
             return std::u16string();
         },
         false, "ScanSentences", {u"o"}, false},
        {"CallGetAlternatives", [](auto& e, auto&) { return CallGetAlternatives(&e, u"o", u"r"); }, false,
         "GetAlternatives", {u"o", u"r"}, true},
        {"CallUpdateEntry(engine)", [](auto& e, auto&) { return CallUpdateEntry(&e, u"o", u"a", u"c"); }, false,
         "SetUserChoice", {u"o", u"a", u"c"}, true},
        {"CallMetaData(dictionary)", [](auto&, auto& d) { return CallMetaData(&d, u"o"); }, true, "MetaData", {u"o"},
         true},
        {"CallBrowse",
         [](auto&, auto& d) {
             CallBrowse(&d, u"o", u"s", nullptr);
             return std::u16string();
         },
         true, "Browse", {u"o", u"s"}, false},
        {"CallFieldUINames", [](auto&, auto& d) { return CallFieldUINames(&d, u"o"); }, true, "FieldUINames", {u"o"},
         true},
        {"CallDictionaryInfo", [](auto&, auto& d) { return CallDictionaryInfo(&d, u"o"); }, true, "DictionaryInfo",
         {u"o"}, true},
        {"CallUpdateEntry(dictionary)", [](auto&, auto& d) { return CallUpdateEntry(&d, u"o", u"x", u"y"); }, true,
         "UpdateEntry", {u"o", u"x", u"y"}, true},
        {"CallCreateDictionary",
         [](auto&, auto& d) {
             CallCreateDictionary(&d, u"o", u"n");
             return std::u16string();
         },
         true, "CreateDictionary", {u"o", u"n"}, false},
        {"CallDeleteDictionary",
         [](auto&, auto& d) {
             CallDeleteDictionary(&d, u"o", u"n");
             return std::u16string();
         },
         true, "DeleteDictionary", {u"o", u"n"}, false},
        {"CallPrivateCommand", [](auto&, auto& d) { return CallPrivateCommand(&d, u"o", u"c"); }, true,
         "PrivateCommand", {u"o", u"c"}, true},
    };
}

TEST(EngineCalls, EachWrapperCallsItsSlotWithItsTextsInOrder)
{
    for (const Case& c : Cases()) {
        // New fakes for each case, so the count starts at 1 and no earlier record can satisfy the
        // checks.
        FakeEngine engine;
        FakeDictionary dictionary;
        FakeEngine& recorder = c.onDictionary ? dictionary.engine : engine;
        std::u16string result = c.call(engine, dictionary);
        EXPECT_EQ(recorder.called, c.method) << c.wrapper;
        EXPECT_EQ(recorder.passed, c.texts) << c.wrapper;
        EXPECT_EQ(result, c.returnsText ? u"answer" : u"") << c.wrapper;
        EXPECT_EQ(recorder.referencesDuringCall, 2u) << c.wrapper;  // an extra reference for the call
        EXPECT_EQ(recorder.references, 1u) << c.wrapper;
    }
}

TEST(EngineCalls, FailedResultsThrowWithTheirCodeAndReleaseTheReference)
{
    for (const Case& c : Cases()) {
        FakeEngine engine;
        FakeDictionary dictionary;
        FakeEngine& recorder = c.onDictionary ? dictionary.engine : engine;
        // Set on the recorder alone; the other fake would still answer S_OK.
        recorder.result = STG_E_READFAULT;
        try {
            c.call(engine, dictionary);
            ADD_FAILURE() << c.wrapper << " did not throw";
        } catch (const foundation::HResultException& failure) {
            EXPECT_EQ(failure.Result(), STG_E_READFAULT) << c.wrapper;
        }
        // Back at 1 although the wrapper left by an exception, so the extra reference is released
        // on that path too.
        EXPECT_EQ(recorder.references, 1u) << c.wrapper;
    }
}

TEST(EngineCalls, NullOrEmbeddedNulTextsAndObjectsPassThrough)
{
    FakeEngine engine;
    engine.outText.reset();  // S_OK with the out BSTR left null
    EXPECT_EQ(CallMetaData(&engine, u"o"), u"");

    // The length is given below because a string built from the bare pointer would end after "ab".
    // The fake holds five characters, and the wrapper returns the two before the NUL.
    const char16_t withNul[] = u"ab\0cd";
    engine.outText = std::u16string(withNul, 5);
    EXPECT_EQ(CallGetAlternatives(&engine, u"", u""), u"ab");
    EXPECT_EQ(engine.passed, (std::vector<std::u16string>{u"", u""}));

    auto* source = reinterpret_cast<ITranslationSource*>(0x10);
    auto* sink = reinterpret_cast<ITranslationSink*>(0x20);
    CallTranslate(&engine, u"o", source, sink);
    // Order matters here: a wrapper that swapped source and sink would fail.
    EXPECT_EQ(engine.objects, (std::vector<const void*>{source, sink}));

    try {
        // The null pointer must be turned into an E_POINTER exception before a method is called
        // through it.
        CallTranslate(nullptr, u"o", source, sink);
        ADD_FAILURE() << "a null engine was called";
    } catch (const foundation::HResultException& failure) {
        EXPECT_EQ(failure.Result(), E_POINTER);
    }
}

}  // namespace
