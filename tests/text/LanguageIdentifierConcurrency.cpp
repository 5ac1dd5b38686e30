// Tests that identifications on several threads at once give the answers they give one at a time.
#include "text/LanguageIdentifier.h"

#include <gtest/gtest.h>

#include <thread>

namespace text {
namespace {

// Compares answers given under contention with a baseline taken beforehand on one thread. Eight
// threads share one identifier and the read-only texts and baseline, and each counts its own
// mismatches. The counts are checked after all threads have joined.
TEST(LanguageIdentifierConcurrency, SerialisedIdentificationsGiveTheSameAnswers)
{
    const std::u16string texts[] = {
        u"The quick brown fox jumps over the lazy dog and runs away into the forest",
        u"Der schnelle braune Fuchs springt \u00fcber den faulen Hund und l\u00e4uft weg",
        u"De snelle bruine vos springt over de luie hond en rent het bos in",
        u"\u0411\u044b\u0441\u0442\u0440\u0430\u044f \u043a\u043e\u0440\u0438\u0447\u043d\u0435\u0432\u0430\u044f "
        u"\u043b\u0438\u0441\u0430 \u043f\u0440\u044b\u0433\u0430\u0435\u0442 \u0447\u0435\u0440\u0435\u0437 "
        u"\u043b\u0435\u043d\u0438\u0432\u0443\u044e \u0441\u043e\u0431\u0430\u043a\u0443",
    };
    LanguageIdentifier& identifier = GetLanguageIdentifier();
    std::vector<LanguageIdentification> expected;
    for (const auto& text : texts) {
        expected.push_back(identifier.IdentifyLanguage(text));
    }
    std::vector<std::thread> threads;
    // Sized before any thread starts and never resized, with one element per thread, so the
    // increments need no lock.
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop changes it while earlier threads
        // are still running.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                // Each thread starts at a different offset, so different texts are in progress
                // together: thread 5 begins with text 1, then takes 2, 3 and 0.
                const std::size_t i = static_cast<std::size_t>(t + round) % std::size(texts);
                const auto result = identifier.IdentifyLanguage(texts[i]);
                // Of the candidates only the number is compared, not their codes or scores.
                if (result.code != expected[i].code || result.confidence != expected[i].confidence ||
                    result.processedLength != expected[i].processedLength ||
                    result.candidates.size() != expected[i].candidates.size()) {
                    ++mismatches[t];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int count : mismatches) {
        EXPECT_EQ(count, 0);
    }
    // Matching the baseline proves only consistency, so the baseline itself is checked against the
    // true languages.
    EXPECT_EQ(expected[0].code, "en");
    EXPECT_EQ(expected[1].code, "de");
    EXPECT_EQ(expected[2].code, "nl");
    EXPECT_EQ(expected[3].code, "ru");
}

}  // namespace
}  // namespace text
