// The end-of-request bookkeeping of translation requests (statistics, database record or request-log line),
// replaceable; the default records nothing.
#pragma once

#include <memory>
#include <string_view>

namespace server {

class HTTPConnectionThread;
struct ClientInfo;

class RequestLogger {
public:
    virtual ~RequestLogger() = default;
    // Called once per translation request: translated with an empty text after a translation, or not
    // translated with the ready answer that the request was given instead.
    virtual void LogRequest(HTTPConnectionThread& connection, const ClientInfo& client, bool translated,
                            std::u16string_view preparedText);
};

std::shared_ptr<RequestLogger> CurrentRequestLogger();
void SetRequestLogger(std::shared_ptr<RequestLogger> logger);

}  // namespace server
