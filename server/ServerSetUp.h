// The once-per-process set-up of the first connection, and the hooks of the steps that other parts supply.
#pragma once

#include <functional>
#include <string>

namespace server {

// Steps of the set-up that belong to other parts of the server; an empty hook does nothing.
struct ServerSetUpHooks {
    std::function<void()> connectDatabase;    // opens the database connection when "UseDB" is set
    std::function<void()> startStatsSampler;  // starts the statistics sampler (only while request logging is on)
};

// Installs the hooks; the set-up reads them when it runs.
void InstallServerSetUpHooks(ServerSetUpHooks hooks);

// The folder kept for document conversions: the temporary folder followed by "\TranslationConversions\",
// computed once per process.
std::string TranslationConversionsFolder();

// Makes the next connection run the set-up again (tests only; no connection may be running).
void ResetServerSetUpForTesting();

}  // namespace server
