// HTTP and HTTPS requests over libcurl, in the shape of the session, connection and request handles of the
// Windows internet library; failures are reported as that library's error numbers (InternetErrors.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Only http and https are spoken, in requests and in the redirects that are followed (at most
// kHttpMaxRedirects of them). Server certificates are checked in full, host name included.
inline constexpr int kHttpMaxRedirects = 10;

class HttpRequest;
class HttpConnection;

// Judges the numeric address (IPv4 or IPv6 text) and port that a request is about to connect to; false
// refuses the connection, which then fails with ERROR_INTERNET_CANNOT_CONNECT.
using HttpPeerFilter = std::function<bool(const std::string& address, int port)>;

// Where the requests of one connection go, and the login sent with them (Basic, only when a user name is set).
struct HttpServer {
    std::string host;
    int port = 0;  // 0: the usual port of the request's scheme
    std::string userName;
    std::string password;
};

struct HttpRequestForm {
    std::string method;    // "GET" or "POST"
    std::string path;      // query included; a missing leading "/" is supplied
    bool http10 = false;   // HTTP/1.0 instead of HTTP/1.1
    bool secure = false;   // https instead of http
    bool noCache = false;  // sends "Pragma: no-cache"
};

// The session handle: the settings shared by its requests. Requests may outlive it.
class HttpSession {
public:
    explicit HttpSession(std::string agent);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Never go through a proxy. Otherwise the proxy comes from the environment (https_proxy, http_proxy,
    // all_proxy, no_proxy), the system's proxy settings here.
    void SetDirect();
    // A request body whose upload makes no progress for this long fails with ERROR_INTERNET_TIMEOUT.
    void SetDataSendTimeout(std::uint32_t milliseconds);
    // Every connection that the requests opened after this call make (to a proxy, to the server, after each
    // redirect) is judged by the filter first. An empty filter allows every connection.
    void SetPeerFilter(HttpPeerFilter filter);

    // Checks the server's host and port; null with the error number when they cannot name a server.
    std::unique_ptr<HttpConnection> Connect(const HttpServer& server, int* error);

    // Opens a whole address (http or https) and sends a GET of it; null with the error number when the
    // address is not usable or the send fails. The answer is then read from the request.
    std::unique_ptr<HttpRequest> OpenUrl(const std::string& url, bool reload, int* error);

    // From any thread: cancels every request of the session that is open now or opened later.
    void CancelAll();

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

// The connection handle: a server of the session; nothing is sent until a request is.
class HttpConnection {
public:
    HttpConnection(std::shared_ptr<HttpSession::Shared> session, HttpServer server);
    const HttpServer& Server() const { return server_; }

    // A request that is sent with HttpRequest::Send; null with the error number when the path cannot
    // form an address with the server.
    std::unique_ptr<HttpRequest> OpenRequest(const HttpRequestForm& form, int* error) const;

private:
    std::shared_ptr<HttpSession::Shared> session_;
    HttpServer server_;
};

// One request. Used by one thread at a time, except Cancel, which any thread may call while the
// request lives.
class HttpRequest {
public:
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Sends the request (again, when called more than once) with extra header lines ("Name: value",
    // each ended by CR LF) and the body, and waits for the headers of the answer. 0, or an error number.
    // Any HTTP status counts as an answer.
    int Send(std::string_view headers, std::string_view body);

    // The status code of the last answer, or of a proxy that refused to open a tunnel; false when no
    // status line arrived.
    bool QueryStatusCode(int* status) const;

    // The proxy login sent with the request (empty until set); false when a value is too long for the
    // 1000-byte buffers of the callers.
    bool QueryProxyCredentials(std::string* userName, std::string* password) const;
    void SetProxyCredentials(std::string userName, std::string password);

    // Reads up to size bytes of the answer's body; 0 bytes read at its end. 0, or an error number.
    int Read(char* buffer, std::size_t size, std::size_t* bytesRead);

    // Ends a Send or Read in progress, and fails every later one, with ERROR_INTERNET_OPERATION_CANCELLED.
    void Cancel();

    struct Impl;
    explicit HttpRequest(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
