// Dictionary commands from several connections at once: browse answers streamed by engine threads, features
// asked and cached while user dictionaries are created and deleted (which drops the cache).
#include "server/BrowseReply.h"
#include "server/DictionaryRouteHandlers.h"
#include "server/EngineFeaturesCache.h"
#include "server/EnginePool.h"
#include "server/ServerSettings.h"
#include "server/TranslationRouteHandlers.h"
#include "platform/CodePages.h"
#include "tests/support/SampleEngine.h"
#include "tests/support/TemporaryRegistry.h"

#include "Exchange.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace server {
namespace {

// Builds a request for the fixed pair en to ja. Content-Length has to match the body exactly; with
// no further elements the body is the two language elements, 62 bytes.
std::string Post(const std::string& path, const std::string& elements)
{
    std::string body = "<t:sourceLang>en</t:sourceLang><t:targetLang>ja</t:targetLang>" + elements;
    return "POST /" + path + " HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Four clients share one engine, one route table and one features cache, while each edits only its
// own dictionary, D0 to D3. Every answer is therefore predictable, whatever the interleaving.
TEST(DictionaryServicesConcurrency, BrowsingFeaturesAndDictionaryEditsAtOnce)
{
    testing_support::TemporaryRegistry registry;
    ResetServerSettingsForTesting();
    ResetEngineCaches();
    ClearEngineFeaturesMemoryCache();
    testing_support::RegisterSampleClasses();
    testing_support::RegisterEngine({"Dictionary", "en", "ja", "Wendlemark.Sample.Dictionary"});
    // Reset again after registering, so that the new engine is looked up afresh.
    ResetEngineCaches();
    InstallRouteHandlers(std::make_shared<RouteHandlers>());
    InstallTranslationRouteHandlers();
    InstallDictionaryRouteHandlers();

    std::vector<std::thread> clients;
    // Each thread writes only its own element and the vector is never resized, so no lock is
    // needed; the counts are read after the joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        clients.emplace_back([t, &failures] {
            const std::string name = "<Dictionary>D" + std::to_string(t) + "</Dictionary>";
            for (int i = 0; i < 5; ++i) {
                std::string browse = testing::Exchange(Post("Browse", "<t:SearchParams>w</t:SearchParams>"));
                // Looks for the third entry directly followed by the closing tag, so an answer cut
                // off or mixed with another one counts as a failure.
                failures[t] += browse.find("<Entry n=\"3\">w</Entry></return>") == std::string::npos;
                std::string features = testing::Exchange(Post("GetEngineFeatures", ""));
                failures[t] += features.find("VendorCode") == std::string::npos;
                // Rounds 0, 2 and 4 create and rounds 1 and 3 delete, so each edit is valid when
                // it arrives. Success has an empty body; a refused edit answers "Error" and would
                // show a length of 5.
                failures[t] += testing::Exchange(Post(i % 2 == 0 ? "CreateDictionary" : "DeleteDictionary", name))
                                   .find("Content-Length: 0\r\n") == std::string::npos;
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(failures[t], 0) << "client " << t;
    }
    // Every client created its dictionary three times and deleted it twice.
    std::string info = testing::Exchange(Post("GetDictionaryInfo", ""));
    for (int t = 0; t < 4; ++t) {
        EXPECT_NE(info.find("<UD>D" + std::to_string(t) + "</UD>"), std::string::npos) << info;
        testing::Exchange(Post("DeleteDictionary", "<Dictionary>D" + std::to_string(t) + "</Dictionary>"));
    }

    // Checked before the clean-up below, which could otherwise hide objects that the requests left
    // behind.
    testing_support::ExpectNoSampleObjectsLeft();
    InstallRouteHandlers(std::make_shared<RouteHandlers>());
    SetBrowseReplyBuilder(nullptr);
    ClearEngineFeaturesMemoryCache();
    ResetEngineCaches();
    ResetServerSettingsForTesting();
}

}  // namespace
}  // namespace server
