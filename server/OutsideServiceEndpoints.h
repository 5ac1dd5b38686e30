// Where the two outside translation services are reached: the vendor's SOAP host and the Google server.
#pragma once

#include <string>

namespace server {

struct OutsideServiceEndpoints {
    // The vendor's host name, reached with plain HTTP (a ":port" may follow).
    std::string remoteServiceHost;
    // The Google service's server address with its scheme, and whether requests to it go over TLS.
    std::string googleServer;
    bool googleSecure = true;
};

// The endpoints in force: the built-in ones unless a test installed others.
OutsideServiceEndpoints CurrentOutsideServiceEndpoints();

// Points both services somewhere else (a local test server); resetting restores the built-in endpoints.
void SetOutsideServiceEndpointsForTesting(const OutsideServiceEndpoints& endpoints);
void ResetOutsideServiceEndpointsForTesting();

}  // namespace server
