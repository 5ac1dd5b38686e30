// Concurrent sends on one socket stay whole, and many connection threads run and end side by side.
#include "server/SocketWriter.h"

#include "Exchange.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace server {
namespace {

using testing::SocketPair;

// Three threads write large one-letter blocks through SendAll to one socket while a reader drains
// the other end, and the received bytes must form three unbroken runs. A second test runs sixteen
// HTTP exchanges at once and expects the same 404 answer for each and no connection left over.
TEST(SocketWriterConcurrency, SendsOnOneSocketNeverInterleave)
{
    SocketPair pair;
    constexpr std::size_t kBlock = 300000;
    std::string received;
    // The reader starts before the senders, so a sender that fills the socket's buffer is not
    // stuck while the test joins it.
    std::thread reader([&] { received = pair.ClientReceivesAll(); });
    std::vector<std::thread> senders;
    for (char letter : {'a', 'b', 'c'}) {
        senders.emplace_back([&, letter] { SendAll(pair.ServerEnd(), std::string(kBlock, letter).data(), kBlock); });
    }
    for (auto& sender : senders) {
        sender.join();
    }
    // Closing the server's end lets ClientReceivesAll return.
    CloseClientSocket(&pair.ServerEnd());
    reader.join();
    ASSERT_EQ(received.size(), 3 * kBlock);
    for (std::size_t block = 0; block < 3; ++block) {
        // Block 1 must run from 300000 to 600000, whichever letter came second.
        EXPECT_EQ(received.find_first_not_of(received[block * kBlock], block * kBlock), 
                  block == 2 ? std::string::npos : (block + 1) * kBlock);
    }
}

TEST(SocketWriterConcurrency, ManyConnectionsAnswerAndEnd)
{
    std::vector<std::thread> clients;
    std::vector<std::string> answers(16);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        clients.emplace_back([&, i] { answers[i] = testing::Exchange("GET /Nothing HTTP/1.0\r\n\r\n"); });
    }
    for (auto& client : clients) {
        client.join();
    }
    for (const std::string& answer : answers) {
        EXPECT_EQ(answer, "HTTP/1.0 404\r\n\r\n\r\n");
    }
    EXPECT_TRUE(testing::AllConnectionsEnded());
}

}  // namespace
}  // namespace server
