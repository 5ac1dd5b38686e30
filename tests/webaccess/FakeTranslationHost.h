// A remote translation host for the client tests: fixed answers per request target, each target counted.
#pragma once

#include "LoopbackHttpServer.h"

#include <map>
#include <mutex>
#include <string>

namespace webaccess::testing {

// A remote host of this system: fixed answers per path, counted.
class FakeHost {
public:
    FakeHost()
        : server_([this](const ReceivedRequest& request, Responder& responder) {
              std::lock_guard lock(mutex_);
              ++calls_[request.target];
              auto answer = answers_.find(request.target);
              responder.Send(answer == answers_.end() ? Answer(404, "Not Found", "")
                                                      : Answer(200, "OK", answer->second));
          })
    {
    }
    void Set(const std::string& target, const std::string& body)
    {
        std::lock_guard lock(mutex_);
        answers_[target] = body;
    }
    int Calls(const std::string& target)
    {
        std::lock_guard lock(mutex_);
        return calls_[target];
    }
    std::string Url() const { return "http://" + server_.Address(); }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> answers_;
    std::map<std::string, int> calls_;
    LoopbackHttpServer server_;
};

}  // namespace webaccess::testing
