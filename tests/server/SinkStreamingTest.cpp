// The streamed answer over a socket pair with a hand-stepped clock: flush rules, keep-alive blanks, the
// abort after the third failed send, and writes after the request gave up.
#include "AnswerBytes.h"
#include "SinkFixtures.h"
#include "SocketPair.h"
#include "platform/TickCount.h"
#include "server/ServerSettings.h"
#include "server/SocketTranslationSink.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <atomic>

namespace server {
namespace {

using namespace server::testing;
using platform::HRESULT;

std::atomic<std::uint32_t> now{100000};
std::uint32_t SteppedTicks() { return now.load(); }

// Whatever has arrived at the client end within a short wait.
std::string Arrived(platform::Socket client, int waitMilliseconds = 100)
{
    std::string bytes;
    char buffer[65536];
    while (platform::WaitReadable(client, waitMilliseconds) == 1) {
        int received = platform::Receive(client, buffer, sizeof buffer);
        if (received <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(received));
        waitMilliseconds = 20;
    }
    return bytes;
}

class SinkStreaming : public ::testing::Test {
protected:
    SinkStreaming()
    {
        ResetServerSettingsForTesting();
        platform::SetTickCountForTesting(&SteppedTicks);
    }
    ~SinkStreaming() override
    {
        platform::SetTickCountForTesting(nullptr);
        ResetServerSettingsForTesting();
    }

    // A sink streaming to the pair's server end (which it takes over).
    platform::ComPtr<SocketTranslationSink> StreamTo(SocketPair& pair, std::size_t itemCount,
                                                     platform::ComPtr<MemoryTranslationSource> abortSource = nullptr,
                                                     platform::Socket keepAlive = platform::INVALID_SOCKET,
                                                     bool tickle = false)
    {
        std::vector<text::SentenceItem> items(itemCount, text::SentenceItem{0, 0, 1, 0, 1});
        text::TranslationRequest request = MakeRequest(0);
        request.noTickle = !tickle;
        auto sink = MakeSink<SocketTranslationSink>(pair.ServerEnd(), keepAlive, &done_, std::move(abortSource),
                                                    Text(u"x"), Items(items), request, u"en");
        pair.ServerEnd() = platform::INVALID_SOCKET;
        return sink;
    }

    testing_support::TemporaryRegistry registry_;
    foundation::Event done_;
};

std::u16string Piece(std::size_t size) { return u"<Translation>" + std::u16string(size, u'a') + u"</Translation>"; }

TEST_F(SinkStreaming, FlushesAtTheThresholdAndAfterTheInterval)
{
    SocketPair pair;
    auto sink = StreamTo(pair, 100);
    // The first append goes out at once (the writer has never flushed); the rest of the head waits.
    EXPECT_EQ(Arrived(pair.ClientEnd()), kAnswerHttpHead);

    WritePieces(sink.Get(), {Piece(15000)});
    EXPECT_EQ(Arrived(pair.ClientEnd(), 50), "");  // buffered: no time passed, under 15360 bytes
    WritePieces(sink.Get(), {Piece(400)});
    EXPECT_EQ(Arrived(pair.ClientEnd()), kAnswerOpening + std::string(15400, 'a'));  // past 15360 bytes

    WritePieces(sink.Get(), {Piece(10)});
    now += 500;
    WritePieces(sink.Get(), {Piece(10)});
    EXPECT_EQ(Arrived(pair.ClientEnd(), 50), "");  // exactly 500 ms is not more than the interval
    now += 1;
    WritePieces(sink.Get(), {Piece(10)});
    EXPECT_EQ(Arrived(pair.ClientEnd()), std::string(30, 'a'));
    sink->Done(1);
    pair.ClientDoneSending();
    sink->DetachClient();
}

TEST_F(SinkStreaming, SendsKeepAliveBlanksWhenAsked)
{
    SocketPair pair;
    SocketPair keepAlive;
    auto sink = StreamTo(pair, 10, nullptr, keepAlive.ServerEnd(), true);
    WritePieces(sink.Get(), {Piece(1)});
    EXPECT_EQ(Arrived(keepAlive.ClientEnd()), " ");
    now += 200;
    WritePieces(sink.Get(), {Piece(1)});
    EXPECT_EQ(Arrived(keepAlive.ClientEnd(), 50), "");  // not more than 200 ms since the last blank
    now += 1;
    WritePieces(sink.Get(), {Piece(1)});
    EXPECT_EQ(Arrived(keepAlive.ClientEnd()), " ");
    sink->Done(1);
    pair.ClientDoneSending();
    sink->DetachClient();

    // Without "TickleSocket" no blank is sent.
    SocketPair quiet;
    SocketPair quietKeepAlive;
    auto silent = StreamTo(quiet, 10, nullptr, quietKeepAlive.ServerEnd(), false);
    now += 1000;
    WritePieces(silent.Get(), {Piece(1)});
    EXPECT_EQ(Arrived(quietKeepAlive.ClientEnd(), 50), "");
    silent->Done(1);
    quiet.ClientDoneSending();
    silent->DetachClient();
}

TEST_F(SinkStreaming, ThirdFailedSendEndsTheEnginesText)
{
    SocketPair pair;
    auto source = MemoryTranslationSource::Create();
    for (int i = 0; i < 5; ++i) {
        source->Append(u"chunk");
    }
    source->Append(u"");
    auto sink = StreamTo(pair, 5, source);
    platform::CloseSocket(pair.ClientEnd());  // the client is gone
    pair.ClientEnd() = platform::INVALID_SOCKET;

    platform::Bstr chunk;
    for (int failure = 1; failure <= 3; ++failure) {
        ASSERT_EQ(source->ReadSentence(chunk.Out()), platform::S_OK) << failure;
        now += 501;  // every write is due to be sent
        EXPECT_EQ(WritePieces(sink.Get(), {Piece(3)}), std::vector<HRESULT>{platform::STG_E_READFAULT}) << failure;
    }
    EXPECT_EQ(source->ReadSentence(chunk.Out()), platform::E_FAIL);  // two chunks were left
    EXPECT_EQ(sink->ItemsDone(), 0u);
    EXPECT_EQ(sink->Done(1), platform::S_OK);  // the end cannot be sent either; the creator is woken
    EXPECT_EQ(foundation::WaitAlertable(done_.GetHandle(), 0), platform::WAIT_OBJECT_0);
}

TEST_F(SinkStreaming, LateWritesAfterTheRequestGaveUpReachNoOne)
{
    SocketPair pair;
    auto engineSide = StreamTo(pair, 3);
    WritePieces(engineSide.Get(), {Piece(2)});
    // The request stops waiting: it detaches the client and drops its reference; the engine keeps its own.
    pair.ClientDoneSending();
    engineSide->DetachClient();
    const std::string before = pair.ClientReceivesAll();  // ends: the socket is closed
    EXPECT_NE(before.find("aa"), std::string::npos);

    SocketPair nextClient;  // likely to be given the descriptor number just freed
    EXPECT_EQ(WritePieces(engineSide.Get(), {Piece(2), Piece(2)}),
              (std::vector<HRESULT>{platform::STG_E_READFAULT, platform::STG_E_READFAULT}));
    EXPECT_EQ(engineSide->Done(1), platform::S_OK);
    engineSide.Reset();  // the engine's last reference: the shared texts go with it
    nextClient.ClientDoneSending();
    EXPECT_EQ(Arrived(nextClient.ClientEnd(), 50), "");
    EXPECT_EQ(Arrived(nextClient.ServerEnd(), 50), "");
}

}  // namespace
}  // namespace server
