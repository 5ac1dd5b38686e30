// The timed HTTP workers and their waiters.
#include "webaccess/HttpWorkers.h"

#include "foundation/Exceptions.h"
#include "foundation/Synchronisation.h"
#include "foundation/UiLanguage.h"
#include "platform/Waits.h"
#include "webaccess/InternetSession.h"
#include "webaccess/WebAccessTexts.h"

#include <limits>

namespace webaccess {
namespace {

// Runs blocking HTTP calls on worker threads while the caller waits with a time limit. A waiter
// does its whole job in its constructor: it adds a use for the running thread, resumes it and
// waits on its handle. On a timeout a URL read is abandoned and gives empty text, whereas a
// request is cancelled and then waited for. Request failures cross back as text and are thrown
// again in the caller's thread; failures of a read end as an empty result.
constexpr std::uint64_t kSendBaseMilliseconds = 5000;
constexpr std::uint64_t kSendMillisecondsPerByte = 5;
// The longest finite wait; INFINITE itself means no limit.
constexpr std::uint64_t kLongestLimit = platform::INFINITE - 1;

}  // namespace

HttpReadURLThread::HttpReadURLThread(std::string url, bool reload, platform::HttpPeerFilter peerFilter)
    : url_(std::move(url)), reload_(reload), session_(std::make_unique<InternetSession>()),
      uiLanguage_(foundation::CurrentUiLanguage())
{
    session_->SetPeerFilter(std::move(peerFilter));
}

HttpReadURLThread::~HttpReadURLThread() = default;

void HttpReadURLThread::Abandon() { session_->CancelAll(); }

void HttpReadURLThread::Run()
{
    try {
        foundation::ScopedUiLanguageOverride language(uiLanguage_);
        result_ = session_->GetURL(url_, reload_, -1);
    } catch (...) {
        result_.clear();
    }
}

HttpRequestThread::HttpRequestThread(std::string body, std::string url, platform::HttpRequest* request)
    : body_(std::move(body)), url_(std::move(url)), request_(request), uiLanguage_(foundation::CurrentUiLanguage())
{
}

void HttpRequestThread::Run()
{
    // The caller's language: the message is formatted here, on the worker.
    foundation::ScopedUiLanguageOverride language(uiLanguage_);
    try {
        // An exception cannot cross to the waiting thread, so only its text is kept; empty text
        // means success.
        SendHttpRequest(body_, url_, *request_);
    } catch (const foundation::QuorvantaException& failure) {
        errorText_ = failure.GetMessage();
    } catch (...) {
        errorText_ = UnknownErrorText();
    }
}

HttpReadURLWaiter::HttpReadURLWaiter(ThreadUse<HttpReadURLThread> worker, std::uint32_t timeoutMilliseconds)
    : worker_(std::move(worker)), timeoutMilliseconds_(timeoutMilliseconds)
{
    // The running thread's use, which the thread gives back when its body ends.
    worker_->AddReference();
    worker_->Resume();
    HttpReadURLThread* running = worker_.get();
    if (foundation::WaitAlertable(running->GetHandle(), timeoutMilliseconds_) == platform::WAIT_OBJECT_0) {
        // Read only once the handle is signalled, when the worker no longer writes the result.
        result_ = running->Result();
    } else {
        // There is no second wait: the worker may outlast this object, kept alive by the use added
        // above, and its result is not read.
        running->Abandon();
    }
}

HttpRequestWaiter::HttpRequestWaiter(ThreadUse<HttpRequestThread> worker, std::uint32_t timeoutMilliseconds)
    : worker_(std::move(worker)), timeoutMilliseconds_(timeoutMilliseconds)
{
    // The running thread's use, which the thread gives back when its body ends.
    worker_->AddReference();
    worker_->Resume();
    HttpRequestThread* running = worker_.get();
    if (foundation::WaitAlertable(running->GetHandle(), timeoutMilliseconds_) != platform::WAIT_OBJECT_0) {
        running->Request().Cancel();
        // The worker holds a bare pointer to the caller's request, so returning before it ends
        // could leave it using a destroyed object.
        foundation::WaitAlertable(running->GetHandle(), platform::INFINITE);
        // A message from the worker itself is kept; a send that ended without one still counts as
        // failed, because the limit had passed.
        if (running->ErrorText().empty()) {
            running->SetErrorText(ErrorConnectingText(running->Url()));
        }
    }
    if (!running->ErrorText().empty()) {
        throw foundation::StringException(running->ErrorText());
    }
}

std::uint32_t SendTimeLimit(std::size_t bodyBytes, int timeoutMilliseconds)
{
    if (timeoutMilliseconds != -1) {
        return static_cast<std::uint32_t>(timeoutMilliseconds);
    }
    std::uint64_t limit = kSendBaseMilliseconds;
    // Compared by division before multiplying, so a huge body is capped and can neither overflow
    // nor reach INFINITE. A body of 1000 bytes gets 5000 + 1000 * 5 = 10000 milliseconds.
    if (bodyBytes > (kLongestLimit - kSendBaseMilliseconds) / kSendMillisecondsPerByte) {
        return static_cast<std::uint32_t>(kLongestLimit);
    }
    limit += bodyBytes * kSendMillisecondsPerByte;
    return static_cast<std::uint32_t>(limit);
}

void SendRequestWithTimeout(const std::string& body, const std::string& url, platform::HttpRequest& request,
                            int timeoutMilliseconds)
{
    HttpRequestWaiter waiter(ThreadUse<HttpRequestThread>(new HttpRequestThread(body, url, &request)),
                             SendTimeLimit(body.size(), timeoutMilliseconds));
}

std::string FetchURLWithTimeout(const std::string& url, bool reload, std::uint32_t timeoutMilliseconds,
                                platform::HttpPeerFilter peerFilter)
{
    try {
        HttpReadURLWaiter waiter(
            ThreadUse<HttpReadURLThread>(new HttpReadURLThread(url, reload, std::move(peerFilter))),
            timeoutMilliseconds);
        return std::move(waiter.Result());
    } catch (...) {
        // A failure to create or wait for the worker also ends as empty text, so callers cannot
        // tell it from a timeout or an empty page.
        return {};
    }
}

}  // namespace webaccess
