// Tests of the sample engine through the floor: its behaviour classes, pieces, scanning and object count.
#include "engines/sample/SampleEngineClasses.h"
#include "foundation/Exceptions.h"
#include "server/EngineCalls.h"
#include "tests/support/EngineDoubles.h"
#include "tests/support/SampleEngine.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

using namespace platform;
using sample_engine::Mode;
using namespace testing_support;

namespace {

// Runs the sample engine's classes through the same server calls that real engines get, with a
// QueueSource for the input chunks and a RecordingSink for the pieces written. Create makes the
// class for a Mode, Options builds the option text from its arguments as they are, without
// escaping, and Translate joins both into one complete run. A translation goes on after
// CallTranslate has returned, so the sink has to be waited for before its pieces are read; a scan
// is finished when its call returns. An empty chunk in the queue marks the end of the input.
std::u16string Options(const std::u16string& source, const std::u16string& target, const std::u16string& words)
{
    return u"<t:Option Name=\"SourceLanguage\">" + source + u"</t:Option>\n<t:Option Name=\"TranslationLanguage\">" +
           target + u"</t:Option>\n<t:Option Name=\"UILanguage\">en</t:Option>\n<t:Option "
                    u"Name=\"CorrespondingWord\">" +
           words + u"</t:Option>";
}

class SampleEngine : public testing::Test {
protected:
    void SetUp() override { RegisterSampleClasses(); }
    // Counts what is left after the test body, so engine pointers have to be locals of the test.
    // One kept in the fixture would still be alive here and be reported.
    void TearDown() override { ExpectNoSampleObjectsLeft(); }

    static ComPtr<ITranslationEngine> Create(Mode mode)
    {
        ComPtr<IDispatch> object;
        EXPECT_EQ(CoCreateInstance(SampleClassOf(mode).clsid, nullptr, 0x17, IID_IDispatch, object.OutVoid()), S_OK)
            << LastCreationFailure();
        // Creation asks for IDispatch only; the engine interface is queried afterwards. A class
        // that lacks it is therefore created with S_OK and yields an empty pointer, as the
        // NoInterface check expects.
        return object.As<ITranslationEngine>(IID_ITranslationEngine);
    }

    // Translates the chunks and waits for Done; answers the pieces written.
    static std::vector<std::u16string> Translate(Mode mode, const std::vector<std::u16string>& chunks,
                                                 const std::u16string& options, RecordingSink** keptSink = nullptr)
    {
        ComPtr<ITranslationEngine> engine = Create(mode);
        auto source = ComPtr<QueueSource>::Attach(new QueueSource);
        auto sink = ComPtr<RecordingSink>::Attach(new RecordingSink);
        for (const auto& chunk : chunks) {
            source->Append(chunk);
        }
        // Without this end mark the engine would take the drained queue for one that is still
        // filling, go on asking, and Done would not come.
        source->Append(u"");
        server::CallTranslate(engine.Get(), options, source.Get(), sink.Get());
        EXPECT_TRUE(sink->WaitDone());
        EXPECT_EQ(sink->Dones(), 1);
        if (keptSink != nullptr) {
            *keptSink = sink.Get();
            // The local pointer gives up its reference on return, so a caller that asked for the
            // sink gets one of its own and has to release it.
            sink->AddRef();
        }
        return sink->Pieces();
    }

    TemporaryRegistry registry_;
};

TEST_F(SampleEngine, MarksEachChunkWithEngineAndPair)
{
    auto pieces = Translate(Mode::Mark, {u"Hello world.", u"a<b"}, Options(u"en", u"fr", u"0"));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], u"<Translation>{Mark:en-fr}Hello world.</Translation>\n");
    EXPECT_EQ(pieces[1], u"<Translation>{Mark:en-fr}a&lt;b</Translation>\n");

    pieces = Translate(Mode::MarkB, {u"x"}, Options(u"de", u"es", u"0"));
    EXPECT_EQ(pieces, std::vector<std::u16string>{u"<Translation>{MarkB:de-es}x</Translation>\n"});
}

TEST_F(SampleEngine, WritesCorrespondencesWhenAsked)
{
    auto pieces = Translate(Mode::Mark, {u"Hi there"}, Options(u"en", u"fr", u"1"));
    ASSERT_EQ(pieces.size(), 1u);
    // A W starts with offset, length and the number of the shared entry, counted from 1. "there"
    // is at 3 with 5 characters and uses entry 2. In the translation the offsets move by the 12
    // characters of "{Mark:en-fr}", so 3 becomes 15.
    EXPECT_EQ(pieces[0],
              u"<Translation>{Mark:en-fr}Hi there</Translation>\n"
              u"<Correspondance><Shared><E><D>Hi</D>\n</E>\n<E><D>there</D>\n</E>\n</Shared>\n"
              u"<Source><W>0 2 1 0</W>\n<W>3 5 2 0</W>\n</Source>\n"
              u"<Trans><W>12 2 1 0</W>\n<W>15 5 2 0</W>\n</Trans>\n</Correspondance>\n");
}

TEST_F(SampleEngine, ErrorsClassAddsANonEmptyErrorsElement)
{
    auto pieces = Translate(Mode::Errors, {u"x"}, Options(u"en", u"fr", u"0"));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NE(pieces[0].find(u"<Errors>The sample engine"), std::u16string::npos);
}

TEST_F(SampleEngine, AsksAgainWhileTheSourceIsStillFilling)
{
    ComPtr<ITranslationEngine> engine = Create(Mode::Mark);
    auto source = ComPtr<QueueSource>::Attach(new QueueSource);
    auto sink = ComPtr<RecordingSink>::Attach(new RecordingSink);
    server::CallTranslate(engine.Get(), Options(u"en", u"fr", u"0"), source.Get(), sink.Get());
    // Three empty answers show that the engine keeps asking and does not take an empty queue for
    // the end. Only then does the late chunk go in.
    while (source->EmptyAnswers() < 3) {
        std::this_thread::yield();
    }
    source->Append(u"late");
    source->Append(u"");
    ASSERT_TRUE(sink->WaitDone());
    EXPECT_EQ(sink->Pieces(), std::vector<std::u16string>{u"<Translation>{Mark:en-fr}late</Translation>\n"});
}

TEST_F(SampleEngine, FailingAndInterfacelessClasses)
{
    ComPtr<ITranslationEngine> failing = Create(Mode::FailTranslate);
    auto source = ComPtr<QueueSource>::Attach(new QueueSource);
    auto sink = ComPtr<RecordingSink>::Attach(new RecordingSink);
    try {
        server::CallTranslate(failing.Get(), u"", source.Get(), sink.Get());
        ADD_FAILURE() << "Translate did not fail";
    } catch (const foundation::HResultException& failure) {
        EXPECT_EQ(failure.Result(), E_FAIL);
    }
    // A call that fails reports no Done, so a caller must not wait for one after the exception.
    EXPECT_EQ(sink->Dones(), 0);
    failing.Reset();

    EXPECT_FALSE(Create(Mode::NoInterface));
}

TEST_F(SampleEngine, StopsAfterARefusedPieceUnlessItsClassWritesOn)
{
    struct Case {
        Mode mode;
        int writes;
    };
    // The sink accepts one piece and refuses the rest. Mark stops after its first refusal, 1 + 1 =
    // 2 writes, while the other class tries all 4 chunks. Done arrives in both cases and one piece
    // is kept.
    for (Case c : {Case{Mode::Mark, 2}, Case{Mode::WritesAfterRefusal, 4}}) {
        ComPtr<ITranslationEngine> engine = Create(c.mode);
        auto source = ComPtr<QueueSource>::Attach(new QueueSource);
        auto sink = ComPtr<RecordingSink>::Attach(new RecordingSink(1));
        for (const char16_t* chunk : {u"a", u"b", u"c", u"d"}) {
            source->Append(chunk);
        }
        source->Append(u"");
        server::CallTranslate(engine.Get(), Options(u"en", u"fr", u"0"), source.Get(), sink.Get());
        ASSERT_TRUE(sink->WaitDone());
        EXPECT_EQ(sink->Writes(), c.writes) << static_cast<int>(c.mode);
        EXPECT_EQ(sink->Pieces().size(), 1u);
    }
}

TEST_F(SampleEngine, ScanningClassesFindSentencesWithAndWithoutLineFeeds)
{
    struct Case {
        Mode mode;
        const char16_t* text;
        std::vector<std::u16string> pieces;
    };
    auto sentence = [](int lead, int start, int length, int trail) {
        auto n = [](int v) {
            std::string s = std::to_string(v);
            return std::u16string(s.begin(), s.end());
        };
        return u"<Sentence><OrigStartWS>" + n(lead) + u"</OrigStartWS>\n<Start>" + n(start) + u"</Start>\n<Length>" +
               n(length) + u"</Length>\n<OrigEndWS>" + n(trail) + u"</OrigEndWS>\n</Sentence>\n";
    };
    // Blanks between sentences count as the trailing part of the one before; only the first
    // sentence has a leading part. In the first text the parts add up to its 17 characters: 1 + 4
    // + 1, then 4 + 2, then 5.
    const Case cases[] = {
        {Mode::Scan, u" One. Two!  Three", {sentence(1, 1, 4, 1), sentence(0, 6, 4, 2), sentence(0, 12, 5, 0)}},
        // a line feed ends a sentence only for the class that scans line-wise
        {Mode::Scan, u"a\nb\n", {sentence(0, 0, 1, 1), sentence(0, 2, 1, 1)}},
        {Mode::ScanNoUnix, u"a\nb\n", {sentence(0, 0, 3, 1)}},
        // blanks only: one empty sentence whose trailing part is the whole text
        {Mode::ScanNoUnix, u"   ", {sentence(0, 0, 0, 3)}},
    };
    for (const Case& c : cases) {
        ComPtr<ITranslationEngine> engine = Create(c.mode);
        auto source = ComPtr<QueueSource>::Attach(new QueueSource);
        auto sink = ComPtr<RecordingSink>::Attach(new RecordingSink);
        source->Append(c.text);
        source->Append(u"");
        server::CallScanSentences(engine.Get(), u"", source.Get(), sink.Get());
        EXPECT_EQ(sink->Dones(), 1);  // during the call
        EXPECT_EQ(sink->Pieces(), c.pieces);
    }
}

}  // namespace
