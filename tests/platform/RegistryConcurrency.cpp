// Threads of one process writing and reading one hive at the same time lose nothing.
#include "platform/Registry.h"
#include "platform/SystemErrors.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

namespace {

// Starts several threads that write differently named values into one key, each through its own
// handle, and read while the others write. After the threads are joined, the main thread counts
// the values through a handle opened before they began. Because no two names are equal, a lower
// count means that a write was lost.
TEST(RegistryConcurrency, ThreadsWritingOneKeyLoseNothing)
{
    testing_support::TemporaryRegistry registry;
    constexpr std::uint32_t kAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
    RegistryKey root;
    RegistryKey shared;
    ASSERT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software", kAccess, root), ERROR_SUCCESS);
    ASSERT_EQ(root.CreateSubKey("Shared", kAccess, shared), ERROR_SUCCESS);

    constexpr int kThreads = 4;
    constexpr int kValues = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([t] {
            RegistryKey key;
            ASSERT_EQ(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Shared", kAccess, key), ERROR_SUCCESS);
            for (int i = 0; i < kValues; ++i) {
                const std::uint8_t number[] = {static_cast<std::uint8_t>(i), 0, 0, 0};
                EXPECT_EQ(key.SetValue("T" + std::to_string(t) + "V" + std::to_string(i), REG_DWORD, number),
                          ERROR_SUCCESS);
                std::string name;
                // The thread has just written a value, so index 0 must exist whatever the others
                // are doing.
                EXPECT_EQ(key.EnumValue(0, name), ERROR_SUCCESS);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::string name;
    std::uint32_t count = 0;
    while (shared.EnumValue(count, name) == ERROR_SUCCESS) {
        ++count;
    }
    // 4 threads with 20 values each make 80.
    EXPECT_EQ(count, static_cast<std::uint32_t>(kThreads * kValues));
}

}  // namespace
