// Test fixture for the database layer: a temporary registry and program folder, the database state and the
// statistics reset, and a request finished on a real connection thread.
#pragma once

#include "server/Database.h"
#include "server/HTTPConnectionThread.h"
#include "server/RequestLog.h"
#include "server/RequestStatistics.h"
#include "server/RouteHandlers.h"
#include "server/ServerSetUp.h"
#include "server/ServerSettings.h"

#include "Exchange.h"
#include "foundation/RegistryPrefs.h"
#include "tests/support/TemporaryRegistry.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace server::testing {

// What a finished translation request looked like, and what LogRequest left as status text.
struct FinishedRequest {
    std::u16string sourceLang = u"en";
    std::u16string targetLang = u"fr";
    std::string documentFormat = "text";
    std::u16string sourceText = u"Hello world";
    std::int32_t lengthToTranslate = 11;
    ClientInfo client;
    bool translated = true;
    std::u16string preparedText;
    bool logStart = false;  // write the start line as status text first
};

class DatabaseFixture : public ::testing::Test {
protected:
    // The first-connection set-up runs here, so that its rotation of "ErrorLog.txt" does not move the lines
    // a test looks for; its warm-up empties a conversion folder of the test's own.
    DatabaseFixture()
    {
        ::setenv("TMPDIR", (registry_.Folder() + "/tmp").c_str(), 1);
        Reset();
        HTTPConnectionThread::InitServerOnce();
    }
    ~DatabaseFixture() override
    {
        InstallRouteHandlers(std::make_shared<RouteHandlers>());
        Reset();
        ::unsetenv("TMPDIR");
    }
    static void Reset()
    {
        ResetDatabaseForTesting();
        ResetCustomerIdsForTesting();
        ResetRequestStatisticsForTesting();
        ResetServerSettingsForTesting();
        ResetServerSetUpForTesting();
    }
    static foundation::Registry ServerKey()
    {
        return foundation::Registry(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath);
    }
    static void SetDword(const char* name, std::uint32_t value)
    {
        ServerKey().SetDword(name, value);
        ResetServerSettingsForTesting();
    }
    static void SetString(const char* name, const std::string& value)
    {
        ServerKey().SetString(name, value);
        ResetServerSettingsForTesting();
    }
    static void LoggingOn() { SetDword("AlwaysLogRequests", 1); }
    // "UseDB" on with the connection string stored protected, as an operator stores it.
    static void UseDatabase(const std::string& connectString)
    {
        SetDword("UseDB", 1);
        ASSERT_TRUE(StoreProtectedSetting("DBConnect", connectString));
        ResetServerSettingsForTesting();
    }

    // Runs the request through a connection thread and calls LogRequest at its end, as the translation
    // handler does. Answers the status text that LogRequest left.
    static std::string Finish(const FinishedRequest& finished)
    {
        struct Handler : RouteHandlers {
            explicit Handler(const FinishedRequest& request) : request(request) {}
            bool Handle(Route, HTTPConnectionThread& connection, const std::u16string&, bool) override
            {
                connection.sourceLang = request.sourceLang;
                connection.targetLang = request.targetLang;
                connection.documentFormat = request.documentFormat;
                connection.sourceText = request.sourceText;
                connection.lengthToTranslate = request.lengthToTranslate;
                if (request.logStart) {
                    connection.LogRequestStart(request.client, "");
                }
                connection.LogRequest(request.client, request.translated, request.preparedText);
                status = connection.GetStatusText();
                connection.SendUtf8Reply(u"ok", false);
                return true;
            }
            const FinishedRequest& request;
            std::string status = "unset";
        };
        auto handler = std::make_shared<Handler>(finished);
        InstallRouteHandlers(handler);
        Exchange("POST /GetEngineFeatures HTTP/1.0\r\n\r\n");
        InstallRouteHandlers(std::make_shared<RouteHandlers>());
        return handler->status;
    }

    std::string File(const std::string& name) const
    {
        return testing_support::TemporaryRegistry::ReadFile(registry_.Folder() + "/" + name);
    }

    testing_support::TemporaryRegistry registry_;
};

inline ClientInfo TestClient(std::u16string name)
{
    ClientInfo client;
    client.clientAddress = "192.0.2.7";
    client.ticket = name;
    client.clientName = std::move(name);
    client.clientKind = "Application";
    return client;
}

inline std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace server::testing
