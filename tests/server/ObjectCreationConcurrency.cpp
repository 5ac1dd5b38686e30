// Concurrency test of object creation: many threads create objects of one class at the same time.
#include "server/ObjectCreation.h"
#include "tests/support/CountingFactory.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace platform;
using namespace testing_support;

namespace {

// Eight threads create objects of one registered class by its ProgID at once. The factory's
// counters then tell whether each request ran its own creation and whether the objects were
// released.
constexpr CLSID kClass{0x0BADF00D, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x77}};

TEST(ObjectCreationConcurrency, ParallelCreationsEachGetTheirOwnObject)
{
    TemporaryRegistry registry;
    CountingFactory factory("Test.Parallel", kClass, "/bin/sh");
    factory.delay = std::chrono::milliseconds(5);
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    std::atomic<int> made{0};
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            for (int j = 0; j < 5; ++j) {
                // The returned pointer is a temporary that dies with this condition, so an object
                // is released before its thread asks for the next; alive can therefore be 0 after
                // the joins.
                if (server::CreateObjectFromProgID(u"Test.Parallel", 2)) {
                    ++made;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(made, kThreads * 5);
    EXPECT_EQ(factory.created, kThreads * 5);
    EXPECT_EQ(factory.alive, 0);
}

}  // namespace
