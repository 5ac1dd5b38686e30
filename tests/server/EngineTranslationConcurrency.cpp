// Several request threads translating at once, one engine and two hops, each with its own objects.
#include "EngineTranslationFixture.h"
#include "server/EngineTranslation.h"

#include <thread>

namespace server {
namespace {

using namespace server::testing;

// Nine threads each prepare a request of their own and translate it at the same moment, three for
// each of three targets. One target needs a single engine, the others go through German with two
// engines or with one used twice. A thread counts as good when its answer holds the first sentence
// with the marks of its own path, so mixed-up requests would lower the count.
TEST_F(EngineTranslationTest, RequestsTranslateAtTheSameTime)
{
    struct Case {
        std::u16string target;
        std::string expected;
    };
    const Case cases[] = {
        {u"fr", "{Mark:en-fr}Sentence of thread"},
        {u"es", "{MarkB:de-es}{Mark:en-de}Sentence of thread"},
        {u"nl", "{Mark:de-nl}{Mark:en-de}Sentence of thread"},
    };
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int i = 0; i < 9; ++i) {
        threads.emplace_back([&, i] {
            // Threads 0, 3 and 6 take fr, 1, 4 and 7 take es, and the rest take nl.
            const Case& c = cases[i % 3];
            RequestContext request = Prepared(u"en", c.target, u"Sentence of thread. Another one. A third.");
            std::u16string out;
            if (TranslateWithCache(request, nullptr, platform::INVALID_SOCKET, true, request.sourceText, out) &&
                Utf8(out).find(c.expected) != std::string::npos) {
                ++good;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(good.load(), 9);
}

}  // namespace
}  // namespace server
