// A small HTTP server on 127.0.0.1 for the client tests: each connection's request is read and handed to
// a handler that writes the answer in pieces, waits, or never answers.
#pragma once

#include "platform/SocketErrors.h"
#include "platform/Sockets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace webaccess::testing {

// Gives client tests a real HTTP peer and a controlled environment. One thread accepts connections
// and starts a further thread for each; that thread reads the request, records it under the
// server's mutex and then calls the test's handler with a Responder bound to the socket. The
// destructor raises a stop flag that also ends Responder::Wait, then joins the threads, so
// whatever a handler captures must outlive the server. The scoped environment classes stand apart
// and keep the machine's proxy settings out of a test.
struct ReceivedRequest {
    std::string method;
    std::string target;
    std::string version;
    std::string headers;  // the header lines as sent, CR LF included
    std::string body;

    // The added CR LF ties the match to the end of a line, so "Accept: a" is not found in "Accept:
    // ab". Upper and lower case must match what was sent.
    bool HasHeader(const std::string& line) const { return headers.find(line + "\r\n") != std::string::npos; }
};

// Declared ahead because Responder keeps a reference to the server, while the server's handler
// type names Responder. For the same reason the body of Wait follows the full class.
class LoopbackHttpServer;

// What a handler may do on its connection.
class Responder {
public:
    Responder(LoopbackHttpServer& server, platform::Socket socket) : server_(server), socket_(socket) {}
    void Send(const std::string& bytes) { platform::Send(socket_, bytes.data(), static_cast<int>(bytes.size())); }
    // Waits, ending early when the server stops; false when it stopped.
    bool Wait(std::chrono::milliseconds time);
    // Waits until the client closes its end (true) or the time has passed (false).
    bool WaitForClientClose(std::chrono::milliseconds time)
    {
        // The steady clock keeps the limit right when the wall clock is changed during the wait.
        auto end = std::chrono::steady_clock::now() + time;
        char byte;
        while (std::chrono::steady_clock::now() < end) {
            // Waits in short slices so that the end time is checked again between them. Once the
            // socket is readable the answer is final: end of stream or an error gives true, a
            // further byte of data gives false.
            if (platform::WaitReadable(socket_, 50) == 1) {
                return platform::Receive(socket_, &byte, 1) <= 0;
            }
        }
        return false;
    }

private:
    // Responder owns neither the server nor the socket. Serve closes the socket once the handler
    // returns, so a handler must not keep its Responder.
    LoopbackHttpServer& server_;
    platform::Socket socket_;
};

using RequestHandler = std::function<void(const ReceivedRequest&, Responder&)>;

// A complete answer with a Content-Length.
inline std::string Answer(int status, const std::string& reason, const std::string& body,
                          const std::string& extraHeaders = {})
{
    // The body's size in bytes becomes the length, so "page" gives 4. Each extra header must bring
    // its own CR LF, since the next CR LF is the blank line that ends the headers.
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(RequestHandler handler) : handler_(std::move(handler))
    {
        listener_ = platform::CreateTcpSocket();
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_NE(platform::BindIPv4(listener_, true, 0), platform::SOCKET_ERROR);
        EXPECT_NE(platform::Listen(listener_, 16), platform::SOCKET_ERROR);
        port_ = platform::GetLocalPort(listener_);
        // Started last: the loop uses the mutex, the flag and the list declared after acceptor_,
        // and the port is already known and listening when a test gets the object.
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~LoopbackHttpServer()
    {
        {
            // Set under the mutex so that a thread in WaitWhileRunning cannot test the flag, miss
            // the notification and then sleep for its full time.
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
        platform::ShutdownBoth(listener_);
        // The acceptor is the one thread that adds to connections_. Once it is joined the list can
        // be walked without the lock, which must stay free because the connection threads take it
        // themselves.
        acceptor_.join();
        platform::CloseSocket(listener_);
        for (std::thread& connection : connections_) {
            connection.join();
        }
    }

    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

    std::vector<ReceivedRequest> Requests()
    {
        // Hands out a copy, so a test can look at it while other connections still add requests.
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    std::size_t RequestCount() { return Requests().size(); }

    bool WaitWhileRunning(std::chrono::milliseconds time)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // wait_for returns the flag's value at the end, so the negation gives true when the full
        // time passed and false at once when the server is already stopping.
        return !stopped_.wait_for(lock, time, [this] { return stopping_; });
    }

private:
    void AcceptLoop()
    {
        for (;;) {
            platform::Socket client = platform::Accept(listener_);
            if (client == platform::INVALID_SOCKET) {
                return;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            // Checked under the same lock as the list: a connection accepted after the stop began
            // is closed instead of getting a thread.
            if (stopping_) {
                platform::CloseSocket(client);
                return;
            }
            connections_.emplace_back([this, client] { Serve(client); });
        }
    }

    static std::optional<ReceivedRequest> ReadRequest(platform::Socket socket)
    {
        std::string bytes;
        char buffer[4096];
        std::size_t headerEnd;
        // The header block may arrive in several pieces, so the search runs again after each one.
        // An end, error or timeout before the blank line yields no request at all.
        while ((headerEnd = bytes.find("\r\n\r\n")) == std::string::npos) {
            int received = platform::Receive(socket, buffer, sizeof buffer);
            if (received <= 0) {
                return std::nullopt;
            }
            bytes.append(buffer, received);
        }
        ReceivedRequest request;
        std::size_t lineEnd = bytes.find("\r\n");
        std::string line = bytes.substr(0, lineEnd);
        std::size_t first = line.find(' ');
        std::size_t second = line.find(' ', first + 1);
        request.method = line.substr(0, first);
        request.target = line.substr(first + 1, second - first - 1);
        request.version = line.substr(second + 1);
        // Keeps the CR LF of the last header, which HasHeader relies on. For "GET / HTTP/1.1", "A:
        // b" and a blank line, lineEnd is 14 and headerEnd 20, so 6 characters are taken from
        // position 16.
        request.headers = bytes.substr(lineEnd + 2, headerEnd + 2 - (lineEnd + 2));
        request.body = bytes.substr(headerEnd + 4);
        // Header names ignore case, so the length is sought in a lowered copy while the stored
        // headers stay as sent.
        std::string lower = request.headers;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        std::size_t length = lower.find("content-length:");
        // 15 is the length of "content-length:", and strtoul skips the blanks after it. Without
        // the header no further body is awaited.
        std::size_t expected = length == std::string::npos ? 0 : std::strtoul(lower.c_str() + length + 15, nullptr, 10);
        while (request.body.size() < expected) {
            int received = platform::Receive(socket, buffer, sizeof buffer);
            if (received <= 0) {
                // A body cut short is still returned with the bytes that came.
                break;
            }
            request.body.append(buffer, received);
        }
        return request;
    }

    void Serve(platform::Socket socket)
    {
        platform::SetReceiveTimeout(socket, 10000);
        if (std::optional<ReceivedRequest> request = ReadRequest(socket)) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Recorded before the handler runs, so a request counts even when its handler
                // never answers, and a client that has its answer finds it in the list.
                requests_.push_back(*request);
            }
            Responder responder(*this, socket);
            // Called without the lock and from several threads when connections overlap, so a
            // handler guards its own shared state.
            handler_(*request, responder);
        }
        platform::ShutdownSend(socket);
        platform::CloseSocket(socket);
    }

    RequestHandler handler_;
    platform::Socket listener_ = platform::INVALID_SOCKET;
    int port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::vector<std::thread> connections_;
    std::vector<ReceivedRequest> requests_;
};

inline bool Responder::Wait(std::chrono::milliseconds time) { return server_.WaitWhileRunning(time); }

// Sets an environment variable (or removes it, for a null value) for one test and restores it after.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            // Copied at once, because the pointer from getenv may become invalid when the variable
            // changes. An empty optional means it was not set, which differs from set to an empty
            // text.
            old_ = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment()
    {
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    // A copy would restore the old value a second time, perhaps in the middle of another test.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// The environment's proxy settings as a test wants them: every variable curl reads is cleared, then the
// given proxy (if any) is named for both schemes.
class ScopedProxyEnvironment {
public:
    // A null proxy removes all seven variables. HTTP_PROXY is not among them because curl reads
    // that name in lower case only.
    explicit ScopedProxyEnvironment(const char* proxy)
        : http_("http_proxy", proxy), https_("https_proxy", proxy), httpsUpper_("HTTPS_PROXY", nullptr),
          all_("all_proxy", nullptr), allUpper_("ALL_PROXY", nullptr), no_("no_proxy", nullptr),
          noUpper_("NO_PROXY", nullptr)
    {
    }

private:
    ScopedEnvironment http_, https_, httpsUpper_, all_, allUpper_, no_, noUpper_;
};

}  // namespace webaccess::testing
