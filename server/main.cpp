// The program wendlemark-server: runs the listener in the foreground until SIGTERM or SIGINT.
#include "server/ConnectionList.h"
#include "server/ConnectionLoadStats.h"
#include "server/Database.h"
#include "server/DatabaseTranslationCache.h"
#include "server/EngineBackEnd.h"
#include "server/Listener.h"
#include "server/ServerSetUp.h"
#include "server/ServerSettings.h"
#include "server/SoapAccounts.h"
#include "server/StatusPages.h"
#include "server/TextLogs.h"
#include "server/TranslationRouteHandlers.h"
#include "platform/StopSignals.h"
#include "platform/TickCount.h"

#include <cstdio>
#include <utility>

int main()
{
    // Before any thread exists, so that only the waiting main thread receives the stop request.
    platform::BlockStopSignals();
    server::InstallErrorLogReporters();
    server::InstallStatusPages();
    server::InstallStatusPageHooks({.resetCaches = &server::ResetDatabaseCaches,
                                    .connectFailureCount = &server::GetDBConnectFailureCount});
    server::InstallServerSetUpHooks({.connectDatabase = [] { server::GetDBConnection(false); },
                                     .startStatsSampler = &server::ConnectionLoadStats::StartSampling});
    server::InstallTranslationRouteHandlers();
    server::InstallEngineTranslationBackEnd();
    server::InstallSoapAccounts();
    server::InstallDatabaseTranslationCache();
    try {
        server::Listener listener;
        if (listener.WaitUntilSetUp(10000) && listener.IsListening()) {
            bool dynamic = true;
            server::GetListenPortSettings(dynamic);
            std::printf("wendlemark-server listening on %s:%d\n", dynamic ? "127.0.0.1" : "0.0.0.0",
                        listener.ListeningPort());
        } else {
            std::printf("wendlemark-server is not listening; see \"ErrorStatus\" in the server key\n");
        }
        std::fflush(stdout);
        platform::WaitForStopSignal();
        listener.Stop();
    } catch (int error) {
        std::fprintf(stderr, "wendlemark-server: cannot start the listener thread (error %d)\n", error);
        return 1;
    }
    // Connections still answering get a moment to finish before the process's globals go away.
    for (int i = 0; i < 300 && server::ConnectionList::Count() != 0; ++i) {
        platform::SleepMilliseconds(10);
    }
    server::ConnectionLoadStats::StopSampling();
    return 0;
}
