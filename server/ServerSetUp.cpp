// The first connection's set-up (log rotation, database, warm-up, sampler) and the request start line.
#include "server/ServerSetUp.h"

#include "server/HTTPConnectionThread.h"
#include "server/LogLines.h"
#include "server/RouteHandlers.h"
#include "server/ServerSettings.h"
#include "server/TextLogs.h"
#include "text/LanguageIdentifier.h"
#include "foundation/FileUtilities.h"
#include "foundation/PathUtilities.h"
#include "foundation/Synchronisation.h"

#include <mutex>

namespace server {
namespace {

std::mutex hooksLock;
ServerSetUpHooks installedHooks;

ServerSetUpHooks CurrentHooks()
{
    std::lock_guard lock(hooksLock);
    return installedHooks;
}

// Made on first use by whichever thread comes first (thread-safe static); never destroyed, so a connection
// still running while the process exits cannot meet a dead lock.
foundation::CriticalSection& SetUpLock()
{
    static auto* lock = new foundation::CriticalSection;
    return *lock;
}
bool setUpPending = true;  // guarded by SetUpLock()

}  // namespace

void InstallServerSetUpHooks(ServerSetUpHooks hooks)
{
    std::lock_guard lock(hooksLock);
    installedHooks = std::move(hooks);
}

std::string TranslationConversionsFolder()
{
    static const std::string folder = foundation::GetTempFolder() + "\\TranslationConversions\\";
    return folder;
}

void ResetServerSetUpForTesting()
{
    foundation::CriticalSectionLock lock(&SetUpLock());
    setUpPending = true;
}

void HTTPConnectionThread::InitServerOnce()
{
    // Connections that arrive meanwhile wait here, so no request is handled before the set-up is done.
    foundation::CriticalSectionLock lock(&SetUpLock());
    if (!setUpPending) {
        return;
    }
    // Cleared first: a step that throws ends the set-up, and it is not tried again.
    setUpPending = false;
    // The trigram models and syntax tables are embedded in the executable, so their loaders need no pointing.
    RotateErrorLog();
    ServerSetUpHooks hooks = CurrentHooks();
    if (hooks.connectDatabase) {
        hooks.connectDatabase();
    }
    WarmUpServer();
    if (IsRequestLoggingEnabled()) {
        if (hooks.startStatsSampler) {
            hooks.startStatsSampler();
        }
        RotateRequestLogs();
    }
}

void HTTPConnectionThread::WarmUpServer()
{
    // The installed handlers load the engine catalogue (by building the pair list, which is dropped).
    CurrentRouteHandlers()->WarmUpServer();
    text::GetLanguageIdentifier();
    foundation::DeleteFilesRecursively(TranslationConversionsFolder());
}

void HTTPConnectionThread::LogRequestStart(const ClientInfo& client, std::string_view preparedText)
{
    if (!IsRequestLoggingEnabled()) {
        return;
    }
    RequestSummary request;
    request.sourceLang = sourceLang;
    request.targetLang = targetLang;
    request.lengthToTranslate = lengthToTranslate;
    request.documentFormat = documentFormat;
    SetStatusText(FormatStartLine(request, client, preparedText));
}

}  // namespace server
