// The prompt for a proxy login that a send asks for when a proxy keeps refusing it.
#pragma once

#include <functional>

namespace platform {
class HttpRequest;
}

namespace webaccess {

// Shown for the request with the error ERROR_INTERNET_INCORRECT_PASSWORD. It may set a new proxy login
// on the request; the send is tried again only when it answers ERROR_INTERNET_FORCE_RETRY.
using ProxyCredentialsDialog = std::function<int(platform::HttpRequest& request, int error)>;

// An empty function restores the built-in answer, ERROR_CANCELLED: there is no desktop to show a
// dialog on.
void SetProxyCredentialsDialog(ProxyCredentialsDialog dialog);
int ShowProxyCredentialsDialog(platform::HttpRequest& request, int error);

}  // namespace webaccess
