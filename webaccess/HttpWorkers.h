// Worker threads that run a blocking HTTP step on the caller's behalf, and the waiters that give them a
// firm time limit: the fetch of a whole address and the send of one request.
#pragma once

#include "foundation/Thread.h"
#include "platform/HttpTransport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace webaccess {

class InternetSession;

// A use of a worker that is given back when the holder goes, also when a waiter throws.
template <typename Worker>
struct ReleaseThreadUse {
    void operator()(Worker* worker) const { worker->Release(); }
};
template <typename Worker>
using ThreadUse = std::unique_ptr<Worker, ReleaseThreadUse<Worker>>;

// Fetches an address without a time limit on a session of its own, so that a fetch that outlives its
// waiter never touches the caller's session. Failures leave the result empty.
class HttpReadURLThread : public foundation::Thread {
public:
    // peerFilter: judges every connection of the fetch (see platform::HttpSession::SetPeerFilter).
    HttpReadURLThread(std::string url, bool reload, platform::HttpPeerFilter peerFilter = {});
    ~HttpReadURLThread() override;

    // From the waiter: stops the fetch early; its result is no longer wanted.
    void Abandon();
    // Read only after the thread has ended.
    const std::string& Result() const { return result_; }

protected:
    void Run() override;

private:
    std::string url_;
    bool reload_;
    std::unique_ptr<InternetSession> session_;
    std::string result_;
    int uiLanguage_;
};

// Sends one opened request. A failure leaves its message, in the caller's UI language, as the error text.
class HttpRequestThread : public foundation::Thread {
public:
    HttpRequestThread(std::string body, std::string url, platform::HttpRequest* request);

    // Read only after the thread has ended.
    const std::string& ErrorText() const { return errorText_; }
    void SetErrorText(std::string text) { errorText_ = std::move(text); }
    platform::HttpRequest& Request() const { return *request_; }
    const std::string& Url() const { return url_; }

protected:
    void Run() override;

private:
    std::string body_;
    std::string url_;
    std::string errorText_;
    platform::HttpRequest* request_;
    int uiLanguage_;
};

// Takes over the creator's use of the worker, starts it (its thread holds the second use) and waits up to
// the time-out. A worker that finished gives its result; one that did not is abandoned and gives empty
// bytes, and runs to its end in the background.
class HttpReadURLWaiter {
public:
    HttpReadURLWaiter(ThreadUse<HttpReadURLThread> worker, std::uint32_t timeoutMilliseconds);
    std::string& Result() { return result_; }

private:
    ThreadUse<HttpReadURLThread> worker_;
    std::uint32_t timeoutMilliseconds_;
    std::string result_;
};

// Takes over the creator's use of the worker, starts it and waits up to the time-out; then cancels the
// request and waits for the worker's end. Throws foundation::StringException with the worker's error
// text, or with "Error connecting to" and the address when a cancelled send left none.
class HttpRequestWaiter {
public:
    HttpRequestWaiter(ThreadUse<HttpRequestThread> worker, std::uint32_t timeoutMilliseconds);

private:
    ThreadUse<HttpRequestThread> worker_;
    std::uint32_t timeoutMilliseconds_;
};

// The limit of a send: the time-out itself, or for -1 5 ms per body byte on top of 5000 ms.
std::uint32_t SendTimeLimit(std::size_t bodyBytes, int timeoutMilliseconds);

// Sends one request on a worker under the limit of SendTimeLimit; see HttpRequestWaiter for failures.
void SendRequestWithTimeout(const std::string& body, const std::string& url, platform::HttpRequest& request,
                            int timeoutMilliseconds);

// The bytes of an address fetched within the limit; empty when it fails or takes longer. Never throws.
std::string FetchURLWithTimeout(const std::string& url, bool reload, std::uint32_t timeoutMilliseconds,
                                platform::HttpPeerFilter peerFilter = {});

}  // namespace webaccess
