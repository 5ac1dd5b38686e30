// The outside translation services as the engine translation sees them: which pairs they take, and their drivers.
#pragma once

#include "platform/Sockets.h"

#include <memory>
#include <string>

namespace server {

class RequestContext;

// The outside-services part installs its own; the default takes no pair, so every text goes to the engines.
class OutsideTranslationServices {
public:
    virtual ~OutsideTranslationServices() = default;

    virtual bool IsRemoteServicePair(const std::u16string& /*source*/, const std::u16string& /*target*/)
    {
        return false;
    }
    virtual bool IsGoogleLanguagePair(const std::u16string& /*source*/, const std::u16string& /*target*/)
    {
        return false;
    }

    // The batch drivers answer the client on *socket (setting it to -1) and return the text to send
    // instead, or an empty text.
    virtual std::u16string TranslateWithRemoteService(RequestContext& /*request*/, platform::Socket* /*socket*/)
    {
        return {};
    }
    virtual std::u16string TranslateWithGoogle(RequestContext& /*request*/, platform::Socket* /*socket*/) { return {}; }
};

// The services in force (never null); installing null restores the default.
std::shared_ptr<OutsideTranslationServices> CurrentOutsideServices();
void InstallOutsideServices(std::shared_ptr<OutsideTranslationServices> services);

}  // namespace server
