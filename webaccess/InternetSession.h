// The HTTP client session: one session handle and at most one connection to one server, with calls to
// fetch whole addresses or local files, and to GET and POST paths on the connected server.
#pragma once

#include "platform/HttpTransport.h"

#include <memory>
#include <string>
#include <string_view>

namespace webaccess {

// The owner of one request or address handle; destruction closes it.
using InternetHandle = std::unique_ptr<platform::HttpRequest>;

inline constexpr const char* kSessionAgent = "Mozilla/4.0 (compatible; MSIE 5.5; Windows NT 4.0)";

// Used by one thread at a time. Failures of the transport are thrown as foundation::HttpErrorException
// naming the failing call; sends reach the caller as foundation::StringException (see HttpWorkers.h).
class InternetSession {
public:
    // No connection until a call needs one; it then goes to the configured translation host.
    InternetSession();
    // Connects to the server of the address (scheme, host and optional port).
    explicit InternetSession(const std::string& address);
    ~InternetSession();
    InternetSession(const InternetSession&) = delete;
    InternetSession& operator=(const InternetSession&) = delete;

    bool Open();
    // Every connection that this session's requests and fetches open from now on is judged by the filter
    // (see platform::HttpSession::SetPeerFilter); local files are not read while a filter is set.
    void SetPeerFilter(platform::HttpPeerFilter filter);
    void DialIfOffline();
    bool EnsureConnected();
    bool Connect(const std::string& address);

    // The whole body of a request or address handle.
    std::string ReadAll(platform::HttpRequest& handle);

    // The bytes of any address, or of a local file ("file://" and an absolute path) as UTF-8. A time-out
    // of -1 means no time limit; with a limit, or for a file, failures give empty bytes.
    std::string GetURL(const std::string& address, bool reload, int timeoutMilliseconds);
    // GET of a path on the connected server, decoded by its charset declaration (UTF-8 without one).
    // A time-out of -1 gives the send 5000 ms; the answer is read without a limit.
    std::u16string Get(const std::string& path, int timeoutMilliseconds, bool secure);
    // POST of an XML body, sent as UTF-8, to a path on the connected server; the answer is decoded from UTF-8.
    // A time-out of -1 gives the send 5 ms per body byte on top of 5000 ms.
    std::u16string Post(const std::string& path, std::u16string_view body, int timeoutMilliseconds);
    std::u16string GetStatusPage();

    // The host of the current connection, without scheme and port.
    const std::string& Host() const { return host_; }
    // From any thread: cancels what the session is sending or reading now, and everything later.
    void CancelAll();

private:
    std::unique_ptr<platform::HttpSession> internet_;
    std::unique_ptr<platform::HttpConnection> connect_;
    platform::HttpPeerFilter peerFilter_;
    std::string host_;
    std::string userName_;
    std::string password_;
    bool hasHost_ = false;
};

// Sends an opened request with the XML content header, up to three times, answering a proxy's demand for
// a login; throws foundation::HttpErrorException("HttpSendRequest", address, error) when it gives up.
void SendHttpRequest(const std::string& body, const std::string& address, platform::HttpRequest& request);

}  // namespace webaccess
