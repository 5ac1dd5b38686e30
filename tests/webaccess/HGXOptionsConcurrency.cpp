// The option store asked from many threads at once: one local-server probe and report, agreeing caches.
#include "webaccess/HGXOptions.h"

#include "LoopbackHttpServer.h"
#include "SessionFixtures.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace webaccess {
namespace {

using testing::Answer;
using testing::LoopbackHttpServer;
using testing::ReceivedRequest;
using testing::Responder;

TEST(HGXOptionsConcurrency, FirstCallersRaceToOneProbeAndOneReport)
{
    testing::ScopedProxyEnvironment noProxy(nullptr);
    testing::ScopedOptionStore store;
    LoopbackHttpServer server([](const ReceivedRequest&, Responder& out) { out.Send(Answer(200, "OK", "status")); });
    foundation::Registry(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath)
        .SetDword("ProxyPort", static_cast<std::uint32_t>(server.Port()));
    foundation::ConfigPrefs().SetBool("Local Installation", true);
    WendlemarkPreference().SetBool("AllowLocalMachineUsage", true);
    testing::StatusRecorder recorder;

    const std::string expected = "http://localhost:" + std::to_string(server.Port());
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                EXPECT_TRUE(IsLocalInstallation());
                EXPECT_EQ(GetTranslationHostURL(), expected);
                EXPECT_EQ(GetLanguagePairFilterMode(), 0);
                if (i == 0) {
                    GetOptions().SetUserName("user " + std::to_string(round), false);
                } else {
                    GetHostUserName();
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(recorder.TakeReports().size(), 1u);
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(GetHostUserName(), "user 19");
}

}  // namespace
}  // namespace webaccess
