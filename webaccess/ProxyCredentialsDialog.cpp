// The installed proxy-login prompt, and the refusal given when none is installed.
#include "webaccess/ProxyCredentialsDialog.h"

#include "platform/InternetErrors.h"

#include <mutex>

namespace webaccess {
namespace {

std::mutex dialogMutex;
ProxyCredentialsDialog installed;

}  // namespace

void SetProxyCredentialsDialog(ProxyCredentialsDialog dialog)
{
    std::lock_guard<std::mutex> lock(dialogMutex);
    installed = std::move(dialog);
}

int ShowProxyCredentialsDialog(platform::HttpRequest& request, int error)
{
    ProxyCredentialsDialog dialog;
    {
        std::lock_guard<std::mutex> lock(dialogMutex);
        dialog = installed;
    }
    if (!dialog) {
        return platform::ERROR_CANCELLED;
    }
    return dialog(request, error);
}

}  // namespace webaccess
