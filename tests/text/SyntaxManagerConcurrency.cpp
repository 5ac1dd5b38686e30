// Concurrent use of one syntax cache: lookups, inserts, LoadAll and splitting from many threads at once.
#include "text/SentenceSplitter.h"
#include "text/SyntaxManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace text {
namespace {

// Runs the syntax cache and the sentence splitter from several threads at once and compares what
// each thread got. The first test shares one local manager, and the second calls the splitter by
// language code alone. Each thread writes only to its own slot of a vector sized beforehand, and
// the results are read after all threads have joined, so the tests need no lock.
TEST(SyntaxManagerConcurrency, ThreadsShareOneSyntaxPerCode)
{
    SyntaxManager manager;
    constexpr int kThreads = 8;
    std::vector<std::vector<const LanguageSyntax*>> seen(kThreads);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Threads start one after another; spinning here until the flag is set makes their
            // calls overlap.
            while (!go.load()) {
            }
            // Threads 0, 3 and 6 load everything while the others look codes up singly.
            if (t % 3 == 0) {
                manager.LoadAll();
            }
            for (std::string_view code : SyntaxManager::kPreloadedLanguages) {
                seen[t].push_back(&manager.GetSyntax(code));
                manager.AbbreviationsFor(*seen[t].back());
            }
            manager.GetSyntax("client-" + std::to_string(t));
        });
    }
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 1; t < kThreads; ++t) {
        // Addresses are compared, so a syntax built twice for one code would fail.
        EXPECT_EQ(seen[t], seen[0]);
    }
}

TEST(SyntaxManagerConcurrency, SplittingFromManyThreadsGivesTheSameItems)
{
    const std::u16string text = u"Mr. Smith went to Washington. He met the U.S.A. team at 10:30 today! Fine.";
    std::vector<SentenceItem> expected;
    const char* codes[] = {"en", "nl", "de", "fr", "he", "ja", "zh", "xx"};
    std::vector<std::thread> threads;
    std::vector<std::vector<SentenceItem>> results(std::size(codes));
    for (std::size_t t = 0; t < std::size(codes); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                SplitSentences(codes[t], text, &results[t]);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(results[0], results[1]);  // Dutch splits with the English tables
    EXPECT_EQ(results[0], results[7]);
    // The number opens a sentence of its own: the items end after "Washington.", "at ", "today!"
    // and "Fine.".
    EXPECT_EQ(results[0].size(), 4u);
}

}  // namespace
}  // namespace text
