// The program wendlemark-server: registration by command word, else the server until SIGTERM or SIGINT.
#include "server/ConnectionList.h"
#include "server/ConnectionLoadStats.h"
#include "server/Database.h"
#include "server/DatabaseTranslationCache.h"
#include "server/DictionaryRouteHandlers.h"
#include "server/EngineBackEnd.h"
#include "server/HtmlDocumentTranslation.h"
#include "server/OutsideServiceHandlers.h"
#include "server/ServerSetUp.h"
#include "server/ServiceModule.h"
#include "server/SoapAccounts.h"
#include "server/StatusPages.h"
#include "server/TextLogs.h"
#include "server/TranslationRouteHandlers.h"
#include "server/WebPageRouteHandlers.h"
#include "platform/ServiceManager.h"
#include "platform/StopSignals.h"
#include "platform/TickCount.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    // Before any thread exists, so that only the thread that waits for them receives the stop signals.
    platform::BlockStopSignals();
    server::InstallErrorLogReporters();
    server::InstallStatusPages();
    server::InstallStatusPageHooks({.resetCaches = &server::ResetDatabaseCaches,
                                    .connectFailureCount = &server::GetDBConnectFailureCount});
    server::InstallServerSetUpHooks({.connectDatabase = [] { server::GetDBConnection(false); },
                                     .startStatsSampler = &server::ConnectionLoadStats::StartSampling});
    server::InstallTranslationRouteHandlers();
    server::InstallDictionaryRouteHandlers();
    server::InstallWebPageRouteHandlers();
    server::InstallEngineTranslationBackEnd();
    server::InstallMarkupDocumentTranslator();
    server::InstallSoapAccounts();
    server::InstallDatabaseTranslationCache();
    server::InstallOutsideTranslationServices();

    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    }
    int result = 0;
    try {
        result = server::WinMain(nullptr, nullptr, commandLine.c_str(), 0);
    } catch (int error) {
        std::fprintf(stderr, "wendlemark-server: cannot start the listener thread (error %d)\n", error);
        return 1;
    }
    // Connections still answering get a moment to finish before the process's globals go away.
    for (int i = 0; i < 300 && server::ConnectionList::Count() != 0; ++i) {
        platform::SleepMilliseconds(10);
    }
    server::ConnectionLoadStats::StopSampling();
    if (result != 0) {
        // An exit status keeps 8 bits only, so a failure's HRESULT is shown here and the status is 1.
        std::fprintf(stderr, "wendlemark-server: %s failed (0x%08X)\n", commandLine.c_str(), static_cast<unsigned>(result));
        return 1;
    }
    if (server::FindCommandWord(commandLine) == server::CommandWord::Service) {
        const std::string& name = server::ServiceModule().ServiceName();
        std::printf("wendlemark-server: service \"%s\" installed; its systemd unit is %s\n", name.c_str(),
                    platform::ServiceUnitFilePath(name).c_str());
    }
    return 0;
}
