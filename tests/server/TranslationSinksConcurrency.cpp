// Sources and sinks between request threads and engine threads: two engines at once, and a request that
// gives up while its engine keeps writing.
#include "SinkFixtures.h"
#include "SocketPair.h"
#include "engines/sample/SampleEngineClasses.h"
#include "platform/ComObjects.h"
#include "server/CompositeSocketTranslationSink.h"
#include "server/EngineCalls.h"
#include "server/PassThruSink.h"
#include "server/ServerSettings.h"
#include "server/SocketTranslationSink.h"
#include "tests/support/SampleEngine.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <thread>

namespace server {
namespace {

using namespace server::testing;
using sample_engine::Mode;

// Runs sample engines against real sources and sinks to show that text passes correctly between
// threads. One test chains two engines: the first writes into a pass-through sink whose source
// feeds the second, and a composite sink collects the final text. The other lets a request drop
// its engine, source and sink while the engine is still working. Both build an option list, start
// the engine through CallTranslate and rely on the fixture to check that the sample objects are
// gone at the end.
std::u16string Options(const std::u16string& source, const std::u16string& target, const std::u16string& extra = u"")
{
    return u"<t:Option Name=\"SourceLanguage\">" + source + u"</t:Option>\n<t:Option Name=\"TranslationLanguage\">" +
           target + u"</t:Option>\n<t:Option Name=\"UILanguage\">en</t:Option>\n"
                    u"<t:Option Name=\"CorrespondingWord\">1</t:Option>\n" +
           extra;
}

class SinksWithEngines : public ::testing::Test {
protected:
    SinksWithEngines()
    {
        // The registry member already exists when this body runs, so the sample classes are
        // registered in the temporary registry.
        ResetServerSettingsForTesting();
        testing_support::RegisterSampleClasses();
    }
    ~SinksWithEngines() override
    {
        // Runs after the test body has released its own pointers, so a sample object still alive
        // here is held by something else.
        testing_support::ExpectNoSampleObjectsLeft();
        ResetServerSettingsForTesting();
    }

    // Creates the engine by its class id, asks for IDispatch first and then for the engine
    // interface. The returned pointer owns its reference.
    static platform::ComPtr<platform::ITranslationEngine> Create(Mode mode)
    {
        platform::ComPtr<platform::IDispatch> object;
        EXPECT_EQ(platform::CoCreateInstance(testing_support::SampleClassOf(mode).clsid, nullptr, 0x17,
                                             platform::IID_IDispatch, object.OutVoid()),
                  platform::S_OK);
        return object.As<platform::ITranslationEngine>(platform::IID_ITranslationEngine);
    }

    testing_support::TemporaryRegistry registry_;
};

TEST_F(SinksWithEngines, TwoEnginesAtOnceKeepEverySentenceInItsPlace)
{
    // Sentences "s0 " ... "s39"; every fifth has no length, so both engines skip it.
    std::u16string sourceText;
    std::vector<text::SentenceItem> itemList;
    for (int i = 0; i < 40; ++i) {
        // An item's start is the length of the text so far, and its length leaves out the trailing
        // space. "s0 " gives start 0 and length 2, "s1 " gives start 3. The fifth item adds no
        // text, so it has start 12 and length 0, and "s5" starts at 12 as well.
        const int start = static_cast<int>(sourceText.size());
        if (i % 5 == 4) {
            itemList.push_back({0, start, 0, 0, 1});
            continue;
        }
        sourceText += u"s" + text::IntToWString(i) + u" ";
        itemList.push_back({0, start, static_cast<int>(sourceText.size()) - start - 1, 0, 1});
    }
    const auto text = Text(sourceText);
    const auto items = Items(itemList);
    auto firstHop = std::make_shared<FirstHopResults>();

    auto first = Create(Mode::Mark);
    auto second = Create(Mode::MarkB);
    auto source1 = MemoryTranslationSource::Create();
    // Items without length are left out, so the empty string appended after the loop is the only
    // one in the source.
    for (const auto& item : itemList) {
        if (item.length != 0) {
            source1->Append(sourceText.substr(item.start, item.length));
        }
    }
    source1->Append(u"");
    foundation::Event firstDone;
    foundation::Event secondDone;
    auto pass = MakeSink<PassThruSink>(&firstDone, text, items, MakeRequest(), firstHop);
    // Without sockets the answer is not sent but kept for the checks below. The shared first-hop
    // results let this sink write the first engine's text beside the final one.
    auto composite = MakeSink<CompositeSocketTranslationSink>(platform::INVALID_SOCKET, platform::INVALID_SOCKET,
                                                              &secondDone, source1, text, items, MakeRequest(), u"en",
                                                              firstHop);
    // Both calls come before the first wait, so the second engine can take sentences while the
    // first is still producing them.
    CallTranslate(first.Get(), Options(u"en", u"fr"), source1.Get(), pass.Get());
    CallTranslate(second.Get(), Options(u"fr", u"de"), pass->NextSource().Get(), composite.Get());
    EXPECT_EQ(foundation::WaitAlertable(firstDone.GetHandle(), 20000), platform::WAIT_OBJECT_0);
    EXPECT_EQ(foundation::WaitAlertable(secondDone.GetHandle(), 20000), platform::WAIT_OBJECT_0);

    const std::string answer = composite->KeptText();
    std::size_t at = 0;
    for (int i = 0; i < 40; ++i) {
        if (i % 5 == 4) {
            continue;
        }
        const std::string word = "s" + std::to_string(i);
        const std::string expected = "<Translation>{MarkB:fr-de}{Mark:en-fr}" + word + "</Translation>";
        // The search continues from the last match, so a sentence written out of order is not
        // found and fails the test.
        at = answer.find(expected, at);
        ASSERT_NE(at, std::string::npos) << word;
        const std::size_t intermediate = answer.find("<IntermediateTranslation><Translation>{Mark:en-fr}", at);
        ASSERT_NE(intermediate, std::string::npos);
        // The opening tags and the mark searched for above are 25, 13 and 12 characters long, so
        // the sentence begins at offset 50. Comparing the "<" as well keeps "s1" from matching
        // "s10".
        EXPECT_EQ(answer.compare(intermediate + 50, word.size() + 1, word + "<"), 0) << word;
    }
    // The count includes the 8 items without length that the engines skipped.
    EXPECT_EQ(composite->ItemsDone(), 40u);
    EXPECT_FALSE(composite->EngineError());
}

TEST_F(SinksWithEngines, EngineOutlivesTheRequestThatGaveUp)
{
    // Declared outside the inner block, so the client end can still be read after the request has
    // let go of its objects.
    SocketPair pair;
    {
        auto engine = Create(Mode::Slow);
        auto source = MemoryTranslationSource::Create();
        for (int i = 0; i < 4; ++i) {
            source->Append(u"slow sentence");
        }
        source->Append(u"");
        foundation::Event done;
        auto sink = MakeSink<SocketTranslationSink>(pair.ServerEnd(), platform::INVALID_SOCKET, &done, source,
                                                    Text(u"slow sentence"), Items({{0, 0, 13, 0, 1}}), MakeRequest(),
                                                    u"en");
        // The sink has taken over this socket, so the pair gives up its handle and the two do not
        // both close it.
        pair.ServerEnd() = platform::INVALID_SOCKET;
        CallTranslate(engine.Get(), Options(u"en", u"fr", u"<t:Option Name=\"SampleDelay\">50</t:Option>"),
                      source.Get(), sink.Get());
        // The request stops waiting long before the engine is done and lets go of everything.
        pair.ClientDoneSending();
        sink->DetachClient();
    }
    // The opening of the answer had to reach the client even though the request gave up early.
    EXPECT_NE(pair.ClientReceivesAll().find("<return>"), std::string::npos);
}

}  // namespace
}  // namespace server
