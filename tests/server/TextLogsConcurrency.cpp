// Text logs under many threads: appends from every thread arrive as whole lines; the set-up runs once.
#include "server/HTTPConnectionThread.h"
#include "server/RouteHandlers.h"
#include "server/ServerSetUp.h"
#include "server/TextLogs.h"

#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

namespace server {
namespace {

using testing_support::TemporaryRegistry;

// Each thread appends 200 lines whose filler can be computed again from the two numbers in front
// of it. The reader recomputes it for each stored line, so a torn or mixed line fails the
// comparison and a lost or doubled one fails the counts.
TEST(TextLogsConcurrency, EveryLineArrivesWhole)
{
    TemporaryRegistry registry;
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value, because the loop goes on changing t while the
        // threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // Lines of very different lengths, some far longer than a pipe or stdio buffer.
                std::string filler(static_cast<std::size_t>((i * 997 + t * 131) % 9000), static_cast<char>('a' + t));
                // For t = 2 and i = 10 the filler is (9970 + 262) % 9000 = 1232 times the letter
                // "c".
                std::string line = std::to_string(t) + "\t" + std::to_string(i) + "\t" + filler + "\n";
                // Even lines go to one log and odd lines to the other, so both files get 800 lines
                // and are written at the same time.
                AppendToLogFile(i % 2 == 0 ? kTranslationLogName : kBrowsingLogName, line);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::map<std::pair<int, int>, int> seen;
    for (const char* name : {"/TranslationLog.txt", "/BrowsingLog.txt"}) {
        std::string text = TemporaryRegistry::ReadFile(registry.Folder() + name);
        std::size_t position = 0;
        while (position < text.size()) {
            std::size_t end = text.find("\r\n", position);
            // This has to stop the test: with npos, position would wrap round to 1 and the loop
            // would read the same text again.
            ASSERT_NE(end, std::string::npos) << name;
            std::string line = text.substr(position, end - position);
            position = end + 2;
            std::size_t tab1 = line.find('\t');
            std::size_t tab2 = line.find('\t', tab1 + 1);
            // One check covers both tabs: if the first is not found, tab1 + 1 wraps to 0 and the
            // second search finds nothing either.
            ASSERT_NE(tab2, std::string::npos) << line.substr(0, 40);
            int t = std::stoi(line.substr(0, tab1));
            int i = std::stoi(line.substr(tab1 + 1, tab2 - tab1 - 1));
            std::string filler = line.substr(tab2 + 1);
            EXPECT_EQ(filler, std::string(static_cast<std::size_t>((i * 997 + t * 131) % 9000), static_cast<char>('a' + t)));
            ++seen[{t, i}];
        }
    }
    // The map holds one entry for each pair, so its size shows lost lines, and the counts below
    // show doubled ones.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines));
    for (const auto& [key, count] : seen) {
        EXPECT_EQ(count, 1) << key.first << " " << key.second;
    }
}

struct CountingWarmUp : RouteHandlers {
    void WarmUpServer() override { ++warmUps; }
    std::atomic<int> warmUps{0};
};

// Eight threads call the set-up at once. The counters show that its steps ran once, and that
// callers who did not run it waited for the one who did.
TEST(TextLogsConcurrency, SetUpRunsOnceForConnectionsArrivingTogether)
{
    TemporaryRegistry registry;
    ::setenv("TMPDIR", registry.Folder().c_str(), 1);
    ResetServerSetUpForTesting();
    auto handlers = std::make_shared<CountingWarmUp>();
    InstallRouteHandlers(handlers);
    std::atomic<int> databaseOpened{0};
    std::atomic<int> finishedBeforeSetUp{0};
    InstallServerSetUpHooks({[&] { ++databaseOpened; }, nullptr});
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            HTTPConnectionThread::InitServerOnce();
            // No caller returns before the set-up is done.
            if (handlers->warmUps.load() == 0) {
                ++finishedBeforeSetUp;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(databaseOpened.load(), 1);
    EXPECT_EQ(handlers->warmUps.load(), 1);
    EXPECT_EQ(finishedBeforeSetUp.load(), 0);
    // The hook refers to a local counter, so it has to be replaced before this test returns.
    InstallServerSetUpHooks({});
    InstallRouteHandlers(std::make_shared<RouteHandlers>());
    ResetServerSetUpForTesting();
    ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace server
