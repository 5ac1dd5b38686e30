// Concurrency test of the engine lookups: many threads choose the same pooled engine at once.
#include "foundation/RegistryPrefs.h"
#include "server/EnginePool.h"
#include "server/ServerSettings.h"
#include "tests/support/CountingFactory.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace server;
using namespace testing_support;

namespace {

// Eight threads look up the same language pair at once, while the pool is still empty. The test
// then checks that all eight got an answer, that the pool lists the ProgID once and that a single
// engine object is alive. The registry is written first and the resets follow, so the lookups
// start from the new settings and an empty pool.
constexpr platform::CLSID kClass{0xC0000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

TEST(EnginePoolConcurrency, ParallelLookupsKeepOneObjectOfAnEngine)
{
    TemporaryRegistry registry;
    CountingFactory factory("Test.Shared", kClass, "/bin/sh");
    factory.delay = std::chrono::milliseconds(10);
    SetNumber(CreateMachineKey(foundation::kServerKeyPath), "BlessAll", 1);
    RegisterEngine({"A", "en", "fr", "Test.Shared"});
    ResetServerSettingsForTesting();
    ResetEngineCaches();
    ResetBlessedEngines();

    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            EngineEntry out;
            if (FindEngineForPair(u"en", u"fr", out, kEngineModeNormal)) {
                ++found;
            }
        });
    }
    // The lambdas hold the locals by reference, so the threads must end before found is read.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(found, 8);
    EXPECT_EQ(TheEnginePool().ProgIDs(), std::vector<std::u16string>{u"Test.Shared"});
    EXPECT_EQ(factory.alive, 1);  // surplus objects of racing creations were released
    ResetEngineCaches();
    EXPECT_EQ(factory.alive, 0);
    ResetServerSettingsForTesting();
}

}  // namespace
