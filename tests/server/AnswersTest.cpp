// Answer formats byte for byte over a socket pair, and the writer's flush rules.
#include "server/Answers.h"

#include "SocketPair.h"
#include "foundation/Exceptions.h"
#include "platform/SocketErrors.h"
#include "platform/TickCount.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace server {
namespace {

using testing::SocketPair;

// Sends answers through one end of a socket pair and compares byte for byte what the other end
// receives, then drives the buffered writer through RecordingWriter, which notes the size of a
// delivery and sends nothing. The reply functions take the socket by pointer because they finish
// the connection and mark the caller's variable as closed. The client ends its own sending before
// a reply, since input left unread is drained before the close.
TEST(Answers, ErrorAnswerIsStatusLineAndThreeLineEnds)
{
    struct Case {
        std::string message;
        std::string status;
        std::string expected;
    };
    const Case cases[] = {
        {"", "404", "HTTP/1.0 404\r\n\r\n\r\n"},
        {"INVALID HTTP METHOD", "400", "HTTP/1.0 400\r\n\r\n\r\nINVALID HTTP METHOD"},
        {"unknown error processing HTTP request", "500", "HTTP/1.0 500\r\n\r\n\r\nunknown error processing HTTP request"},
    };
    for (const Case& c : cases) {
        SocketPair pair;
        pair.ClientDoneSending();
        SendErrorReply(&pair.ServerEnd(), c.message, c.status);
        EXPECT_EQ(pair.ServerEnd(), platform::INVALID_SOCKET);
        EXPECT_EQ(pair.ClientReceivesAll(), c.expected) << c.status;
    }
}

TEST(Answers, ErrorAnswerOnClosedSocketSendsNothing)
{
    // A socket that is already closed is accepted and left as it is, so an error path may reply
    // without asking first.
    platform::Socket closed = platform::INVALID_SOCKET;
    SendErrorReply(&closed, "ignored", "400");
    EXPECT_EQ(closed, platform::INVALID_SOCKET);
}

TEST(Answers, AnswerWithLengthCountsUtf8Bytes)
{
    SocketPair pair;
    pair.ClientDoneSending();
    // The length counts bytes, not characters: seven for the tags, two for the first letter and
    // three for the second make 12, though the text has nine characters. The last argument chooses
    // text/xml over text/html.
    SendOkReply(&pair.ServerEnd(), "<a>\xC3\xA9\xE4\xB8\xAD</a>", true);
    EXPECT_EQ(pair.ClientReceivesAll(),
              "HTTP/1.0 200 OK\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nContent-Length: 12\r\n\r\n"
              "<a>\xC3\xA9\xE4\xB8\xAD</a>");
}

TEST(Answers, LargeHtmlAnswerArrivesWhole)
{
    SocketPair pair;
    pair.ClientDoneSending();
    std::string body(20000, 'x');
    SendOkReply(&pair.ServerEnd(), body, false);
    EXPECT_EQ(pair.ClientReceivesAll(),
              "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Length: 20000\r\n\r\n" + body);
}

TEST(Answers, UnreadInputIsDrainedSoTheAnswerSurvives)
{
    // The client's unread request tail would make a plain close reset the connection before the client
    // read the answer.
    SocketPair pair;
    pair.ClientSends(std::string(100000, 'q'));
    pair.ClientDoneSending();
    SendErrorReply(&pair.ServerEnd(), "too late", "400");
    EXPECT_EQ(pair.ClientReceivesAll(), "HTTP/1.0 400\r\n\r\n\r\ntoo late");
}

TEST(Answers, HtmlPageFrame)
{
    // The frame mixes CR LF with bare LF, and the comparison holds that mix in place.
    EXPECT_EQ(WrapInHtmlPage(u"b", u"h"), u"<HTML>\r\n<HEAD>h</HEAD>\n<BODY>\r\nb</BODY>\n</HTML>\n");
}

// A writer that records each delivery.
class RecordingWriter : public WriteSocketBase {
public:
    RecordingWriter() { SetFlushThreshold(kSocketFlushThreshold); }
    std::vector<std::size_t> deliveries;
    bool failing = false;

protected:
    void WriteRaw(const char*, std::size_t length) override
    {
        // Throws before recording, so a failed delivery leaves no entry.
        if (failing) {
            throw foundation::WindowsSocketException(platform::WSAECONNRESET);
        }
        deliveries.push_back(length);
    }
};

TEST(SocketWriter, StreamFlushesWhenThresholdIsReached)
{
    RecordingWriter writer;
    std::string sentence(1000, 's');
    // The buffer goes out whole once it reaches the threshold, here after the 16th and the 32nd
    // append. The last 8000 bytes wait for the explicit flush.
    for (int i = 0; i < 40; ++i) {
        writer.Append(sentence.data(), sentence.size());
    }
    writer.Flush();
    EXPECT_EQ(writer.deliveries, (std::vector<std::size_t>{16000, 16000, 8000}));
}

TEST(SocketWriter, FailedFlushKeepsTheBuffer)
{
    RecordingWriter writer;
    writer.Append("abc", 3);
    writer.failing = true;
    // The buffer may be emptied only after WriteRaw has returned. If it were emptied earlier, the
    // retry below would have nothing to deliver.
    EXPECT_THROW(writer.Flush(), foundation::WindowsSocketException);
    writer.failing = false;
    writer.Flush();
    EXPECT_EQ(writer.deliveries, (std::vector<std::size_t>{3}));
}

TEST(SocketWriter, IntervalFlushesFirstAppendAtOnceThenWaits)
{
    RecordingWriter writer;
    // The first append goes out at once and starts the interval. The second falls inside the 200
    // ms and is held, and the third, after 250 ms, takes it along: 3 + 5 = 8 bytes.
    writer.SetFlushInterval(200);
    writer.Append("one", 3);
    EXPECT_EQ(writer.deliveries.size(), 1u);
    writer.Append("two", 3);
    EXPECT_EQ(writer.deliveries.size(), 1u);
    platform::SleepMilliseconds(250);
    writer.Append("three", 5);
    EXPECT_EQ(writer.deliveries, (std::vector<std::size_t>{3, 8}));
}

TEST(SocketWriter, SendToVanishedPeerThrowsSocketError)
{
    SocketPair pair;
    platform::CloseSocket(pair.ClientEnd());
    pair.ClientEnd() = platform::INVALID_SOCKET;
    try {
        SendNarrowString(pair.ServerEnd(), "x");
        FAIL() << "no exception";
    } catch (const foundation::WindowsSocketException& e) {
        EXPECT_EQ(e.Error(), platform::WSAECONNRESET);
    }
}

TEST(SocketWriter, SendTimeOutReportsTimedOutNotWouldBlock)
{
    SocketPair pair;
    platform::SetSendTimeout(pair.ServerEnd(), 50);
    // Up to 1000 chunks of 65536 bytes are far more than the socket buffers hold, so with a peer
    // that does not read, a send must block and run into the 50 ms limit.
    std::string chunk(1 << 16, 'z');
    try {
        for (int i = 0; i < 1000; ++i) {
            SendNarrowString(pair.ServerEnd(), chunk);
        }
        FAIL() << "the peer never read, yet every send went through";
    } catch (const foundation::WindowsSocketException& e) {
        // POSIX reports an expired send time-out with the same errno as a socket that would block,
        // so the sender has to translate it.
        EXPECT_EQ(e.Error(), platform::WSAETIMEDOUT);
    }
}

}  // namespace
}  // namespace server
