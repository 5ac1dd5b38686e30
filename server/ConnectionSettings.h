// The server settings that the connection, routing and answer code read, gathered in one snapshot.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace server {

struct ConnectionSettings {
    bool authenticationRequired = false;  // "AuthenticationRequired"
    bool alwaysLogRequests = false;       // "AlwaysLogRequests"
    bool logLastRequest = false;          // "LogLastRequest"
    bool logLastOutput = false;           // "LogLastOutput"
    int alwaysWriteInputToFile = 0;       // "AlwaysWriteInputToFile"
    // "AdminAddresses": peers besides loopback that may ask for the pages that control the process.
    std::vector<std::string> adminAddresses;

    bool IsRequestLoggingEnabled() const { return authenticationRequired || alwaysLogRequests; }
    bool ShouldLogLastRequest() const { return IsRequestLoggingEnabled() && logLastRequest; }
    bool ShouldLogLastOutput() const { return IsRequestLoggingEnabled() && logLastOutput; }
};

// The snapshot in force: read from the server key on first use, unless one was installed. The list
// "AdminAddresses" is the subkey of that name with the flag value "AdminAddresses" and the values
// "AdminAddresses0", "AdminAddresses1", ...
const ConnectionSettings& GetConnectionSettings();
// Installs a snapshot (start-up and tests); earlier snapshots stay valid for readers that hold them.
void SetConnectionSettings(ConnectionSettings settings);

}  // namespace server
