// Threads racing the first read of the settings and lists all get the one value that was stored.
#include "foundation/RegistryPrefs.h"
#include "server/AddressLists.h"
#include "server/ServerSettings.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace server;

namespace {

// Each round forgets the remembered values and lets eight threads ask for them at once, so the
// first read is raced twenty times rather than once.
TEST(ServerSettingsConcurrency, RacingFirstReadsAgree)
{
    testing_support::TemporaryRegistry registry;
    foundation::Registry key(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath);
    key.SetDword("MaxSourceLength", 1234);
    key.SetString("Server Name", std::string("Racer"));
    foundation::SubKey blocked(key, "Blocked");
    blocked.SetBool("Blocked", true);
    blocked.SetString("Blocked0", std::string("10.1.1.1"));

    for (int round = 0; round < 20; ++round) {
        ResetServerSettingsForTesting();
        ResetAddressListsForTesting();
        constexpr int kThreads = 8;
        // Start gate: each thread counts itself down and spins until the count is zero, so no
        // thread reads before all eight are running.
        std::atomic<int> waiting{kThreads};
        std::atomic<int> agreed{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0) {
                }
                // The last two settings are not stored, so the threads must also agree on their
                // defaults: remote use on, authentication off.
                bool same = MaxSourceLength() == 1234 && ServerName() == "Racer" && IsBlockedAddress("10.1.1.1") &&
                            IsRemoteEnabled() && !IsAuthenticationRequired();
                agreed.fetch_add(same ? 1 : 0);
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(agreed.load(), kThreads) << "round " << round;
    }
}

// The status text is thrown away because its value depends on timing; only the final state is
// checked.
TEST(ServerSettingsConcurrency, RemoteSwitchWhileReading)
{
    testing_support::TemporaryRegistry registry;
    ResetServerSettingsForTesting();
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            (void)GetRemoteStatusText();
        }
    });
    for (int i = 0; i < 20; ++i) {
        // The last pass has i = 19, which is odd, so the switch ends disabled.
        SetRemoteEnabled(i % 2 == 0);
    }
    done.store(true);
    reader.join();
    EXPECT_FALSE(IsRemoteEnabled());
    // There is no fixture here, so the disabled state must be dropped by hand.
    ResetServerSettingsForTesting();
}

}  // namespace
