// The header block parser fed in pieces, the body reader, and the read limits over a socket pair.
#include "server/HTTPHeaders.h"

#include "SocketPair.h"
#include "foundation/Exceptions.h"
#include "platform/SocketErrors.h"
#include "platform/TickCount.h"

#include <gtest/gtest.h>

#include <thread>

namespace server {
namespace {

using testing::SocketPair;

// Feeds raw request bytes to HTTPHeaders and BodyReader, first through Take on readers without a
// socket, then through Read on the server end of a SocketPair. Fields gathers what the parser's
// getters answer into one Parsed record, so a single comparison covers them all and a failure
// prints them through operator<<. After Take the tests ask IsComplete, which tells whether the
// block has ended and throws when a length or the block size is out of bounds. The socket tests
// let the client drip, stop early or stay silent to show how Read ends.
struct Parsed {
    std::string method, path, version, contentType, bodyStart, host;
    std::int32_t contentLength;
    int state;
    bool operator==(const Parsed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Parsed& p)
{
    return out << "[" << p.method << "|" << p.path << "|" << p.version << "|" << p.contentType << "|" << p.contentLength
               << "|" << p.bodyStart << "|" << p.host << "|" << p.state << "]";
}

Parsed Fields(const HTTPHeaders& headers)
{
    return {headers.GetMethod(),      headers.GetPath(),           headers.GetVersion(),
            headers.GetContentType(), headers.GetBodyStart(),      headers.GetHeader("host"),
            headers.GetContentLength(), headers.GetState()};
}

// The declared 6 counts "<a/>" and its CR LF. The two content type lines differ in the case of
// their names, and the value of the first has to win.
const std::string kRequest =
    "POST /Translation?detectCodePage=1 HTTP/1.0\r\n"
    "Host: example\r\n"
    "Content-Type: text/xml; charset=utf-8\r\n"
    "content-type: text/plain\r\n"
    "Content-Length: 6\r\n"
    "\r\n"
    "<a/>\r\n";

TEST(HTTPHeaders, RequestSplitAtEveryByteParsesTheSame)
{
    HTTPHeaders whole(platform::INVALID_SOCKET);
    whole.Take(kRequest);
    ASSERT_TRUE(whole.IsComplete());
    const Parsed expected{"post", "Translation?detectCodePage=1", "HTTP/1.0", "text/xml; charset=utf-8", "<a/>\r\n",
                          "example", 6, HTTPHeaders_::kComplete};
    EXPECT_EQ(Fields(whole), expected);

    for (std::size_t split = 0; split < kRequest.size(); ++split) {
        HTTPHeaders pieces(platform::INVALID_SOCKET);
        pieces.Take(kRequest.substr(0, split));
        bool early = pieces.IsComplete();
        if (!early) {
            pieces.Take(kRequest.substr(split));
            ASSERT_TRUE(pieces.IsComplete()) << split;
        }
        // Completing before the blank line has arrived would be a fault; once it has, the rest is body.
        if (early) {
            // With p as the offset of "\r\n\r\n", p + 3 bytes hold all of it but the last line
            // feed, the earliest point accepted here. The comparison is skipped for such splits
            // because the second piece is not taken and the body start would be short.
            EXPECT_GE(split, kRequest.find("\r\n\r\n") + 3) << split;
            continue;
        }
        EXPECT_EQ(Fields(pieces), expected) << "split at " << split;
    }
}

TEST(HTTPHeaders, RequestLines)
{
    struct Case {
        std::string bytes;
        Parsed expected;
    };
    // The last number is the parser state: 3 after a request line without a version, 2 for the
    // other blocks. IsComplete has to answer true for both.
    const Case cases[] = {
        // No version: complete after the request line, nothing behind it becomes body.
        {"GET /Status.htm\r\nHost: x\r\n", {"get", "Status.htm", "", "", "", "", 0, 3}},
        // No blank at all: method and path stay empty, the header lines still count.
        {"GARBAGE\r\nHost: x\r\n\r\n", {"", "", "", "", "", "x", 0, 2}},
        // An empty first line ends the block at once.
        {"\r\nGET / HTTP/1.0\r\n\r\n", {"", "", "", "", "GET / HTTP/1.0\r\n\r\n", "", 0, 2}},
        // The bare slash leaves an empty path.
        {"GET / HTTP/1.0\r\n\r\n", {"get", "", "HTTP/1.0", "", "", "", 0, 2}},
        // Blanks around the path and the method case.
        {"pOsT   /A  HTTP/1.0 \r\n\r\n", {"post", "A", "HTTP/1.0", "", "", "", 0, 2}},
        // LF alone ends lines too; a line without a colon is ignored.
        {"GET /?x HTTP/1.0\nnoise\nHost:  y\n\nbody", {"get", "?x", "HTTP/1.0", "", "body", "y", 0, 2}},
    };
    for (const Case& c : cases) {
        HTTPHeaders headers(platform::INVALID_SOCKET);
        headers.Take(c.bytes);
        ASSERT_TRUE(headers.IsComplete()) << c.bytes;
        EXPECT_EQ(Fields(headers), c.expected) << c.bytes;
    }
}

TEST(HTTPHeaders, ContentLength)
{
    struct Case {
        std::string method;
        std::string header;
        std::int32_t expected;
    };
    // Leading blanks are skipped, a sign is taken and reading stops at the first character that is
    // no digit, so "   +7xyz" gives 7 and "abc" gives 0.
    const Case cases[] = {
        {"POST", "Content-Length: 12\r\n", 12},
        {"POST", "Content-Length:   +7xyz\r\n", 7},
        {"POST", "Content-Length: -5\r\n", -5},
        {"POST", "Content-Length: abc\r\n", 0},
        {"POST", "Content-Length: 2147483647\r\n", 2147483647},
        // A blank before the colon makes it another header.
        {"POST", "Content-Length : 12\r\n", 0},
        // The first of two counts.
        {"POST", "Content-Length: 3\r\nContent-Length: 9\r\n", 3},
        // Only a POST has a length.
        {"GET", "Content-Length: 12\r\n", 0},
    };
    for (const Case& c : cases) {
        HTTPHeaders headers(platform::INVALID_SOCKET);
        headers.Take(c.method + " /X HTTP/1.0\r\n" + c.header + "\r\n");
        ASSERT_TRUE(headers.IsComplete()) << c.header;
        EXPECT_EQ(headers.GetContentLength(), c.expected) << c.header;
    }
}

TEST(HTTPHeaders, OverflowingContentLengthIsABadRequest)
{
    // One above the largest 32-bit number, one too long even for 64 bits, and one below the
    // smallest. Take accepts them; the exception comes from IsComplete.
    for (const char* length : {"2147483648", "99999999999999999999", "-2147483649"}) {
        HTTPHeaders headers(platform::INVALID_SOCKET);
        headers.Take(std::string("POST /X HTTP/1.0\r\nContent-Length: ") + length + "\r\n\r\n");
        EXPECT_THROW(headers.IsComplete(), foundation::StringException) << length;
    }
}

TEST(HTTPHeaders, HeaderBlockIsBounded)
{
    HTTPHeaders headers(platform::INVALID_SOCKET);
    headers.Take("GET /X HTTP/1.0\r\n");
    std::string line = "X-Filler: " + std::string(1000, 'f') + "\r\n";
    bool threw = false;
    // Each filler line has 1012 bytes. After the 17 bytes of the request line, 64 of them make
    // 64785 and the 65th makes 65797, so 100 rounds are enough to pass 65536.
    for (int i = 0; i < 100 && !threw; ++i) {
        headers.Take(line);
        try {
            EXPECT_FALSE(headers.IsComplete());
        } catch (const foundation::StringException& e) {
            threw = true;
            EXPECT_NE(e.GetMessage().find("65536"), std::string::npos);
        }
    }
    EXPECT_TRUE(threw);
}

TEST(BodyReader, ExpectedLengths)
{
    BodyReader none(platform::INVALID_SOCKET, 0);
    EXPECT_TRUE(none.IsComplete());
    // A negative count arises when more body bytes came with the headers than were declared, such
    // as 0 - 15. It has to count as complete, or Read would wait for bytes that nobody owes.
    BodyReader negative(platform::INVALID_SOCKET, -15);
    EXPECT_TRUE(negative.IsComplete());
    BodyReader some(platform::INVALID_SOCKET, 4);
    some.Take("abc");
    EXPECT_FALSE(some.IsComplete());
    some.Take("d");
    EXPECT_TRUE(some.IsComplete());
}

TEST(SocketReader, ReadsAcrossSegmentsUntilComplete)
{
    SocketPair pair;
    std::thread client([&] {
        for (char c : kRequest) {
            pair.ClientSends(std::string(1, c));
        }
    });
    HTTPHeaders headers(pair.ServerEnd());
    headers.Read();
    client.join();
    EXPECT_EQ(headers.GetPath(), "Translation?detectCodePage=1");
    std::string body = headers.GetBodyStart();
    // Part of the body may already have arrived with the header block, so only the remainder is
    // expected here: with 2 of the 6 bytes in GetBodyStart, 4 are left.
    BodyReader rest(pair.ServerEnd(), headers.GetContentLength() - static_cast<std::int32_t>(body.size()));
    body += rest.Read();
    EXPECT_EQ(body, "<a/>\r\n");
}

TEST(SocketReader, PeerClosingEarlyGivesWhatArrived)
{
    SocketPair pair;
    pair.ClientSends("GET /Status.htm HTTP/1.0\r\nHost");
    // The end of the stream is what lets Read return with the block unfinished. It does so without
    // an exception, so a caller has to ask IsComplete to tell the difference.
    pair.ClientDoneSending();
    HTTPHeaders headers(pair.ServerEnd());
    headers.Read();
    EXPECT_EQ(headers.GetPath(), "Status.htm");
    EXPECT_FALSE(headers.IsComplete());
}

TEST(SocketReader, SilentClientTimesOut)
{
    SocketPair pair;
    platform::SetReceiveTimeout(pair.ServerEnd(), 100);
    HTTPHeaders headers(pair.ServerEnd());
    try {
        headers.Read();
        FAIL() << "no time-out";
    } catch (const foundation::WindowsSocketException& e) {
        EXPECT_EQ(e.Error(), platform::WSAETIMEDOUT);
    }
}

TEST(SocketReader, DrippingClientHitsTheTotalLimit)
{
    SocketPair pair;
    std::thread client([&] {
        // The sends stretch over about 200 ms with no long silence between them, and "GGGGG" never
        // ends a line, so only a limit on the time spent can stop Read.
        for (int i = 0; i < 5; ++i) {
            pair.ClientSends("G");
            platform::SleepMilliseconds(40);
        }
    });
    HTTPHeaders headers(pair.ServerEnd());
    headers.SetTimeLimits(60, 45);
    try {
        headers.Read();
        // Not FAIL, which would return from the test before client.join() and end the process in
        // the destructor of a thread that is still joinable.
        ADD_FAILURE() << "no abort";
    } catch (const foundation::WindowsSocketException& e) {
        EXPECT_EQ(e.Error(), platform::WSAECONNABORTED);
    }
    client.join();
}

}  // namespace
}  // namespace server
