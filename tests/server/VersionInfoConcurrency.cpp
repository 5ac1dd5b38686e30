// First callers of the version page and the service description on several threads see one whole text.
#include "foundation/RegistryPrefs.h"
#include "server/ServerSettings.h"
#include "server/ServiceDescription.h"
#include "server/VersionInfo.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace server {
namespace {

// Eight threads ask for both texts after the resets, so that the first build of each can be raced
// for. The results are compared with those of thread 0, and two fixed fragments show that the
// shared text is a real one.
TEST(VersionPagesConcurrency, FirstCallsOnManyThreadsAgree)
{
    testing_support::TemporaryRegistry registry;
    ResetVersionInfoForTesting();
    ResetServiceDescriptionForTesting();
    foundation::ResetRegistryPrefsForTesting();
    constexpr int kThreads = 8;
    std::vector<std::u16string> pages(kThreads);
    std::vector<std::u16string> descriptions(kThreads);
    {
        // Leaving this block joins the threads, so the vectors are read only after the writes have
        // ended. Each thread writes just its own element and the vectors never grow meanwhile, so
        // no lock is needed.
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                pages[i] = BuildVersionInfoXml();
                descriptions[i] = GetSOAPServiceXML();
            });
        }
    }
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(pages[i], pages[0]);
        EXPECT_EQ(descriptions[i], descriptions[0]);
    }
    EXPECT_NE(pages[0].find(u"<PDF>0</PDF>"), std::u16string::npos);
    EXPECT_NE(descriptions[0].find(u"<address uri=\"http://localhost/\"/>"), std::u16string::npos);
    ResetVersionInfoForTesting();
    ResetServiceDescriptionForTesting();
}

}  // namespace
}  // namespace server
