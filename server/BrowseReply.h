// The dictionary-browsing answer of "Browse" requests, replaceable; the default is a server on which no
// engine serves the pair.
#pragma once

#include "platform/Sockets.h"

#include <memory>
#include <string>

namespace server {

class HTTPConnectionThread;

class BrowseReplyBuilder {
public:
    virtual ~BrowseReplyBuilder() = default;
    // Answers the browse request on *socket and sets *socket to -1. Default: throws the localised
    // "Translation request for unknown language pair" StringException.
    virtual void BuildBrowseReply(HTTPConnectionThread& connection, platform::Socket* socket,
                                  const std::u16string& body);
};

std::shared_ptr<BrowseReplyBuilder> CurrentBrowseReplyBuilder();
void SetBrowseReplyBuilder(std::shared_ptr<BrowseReplyBuilder> builder);

}  // namespace server
