// Reading a request off a client socket: the receive loop with its time limits, and the body reader.
#pragma once

#include "platform/Sockets.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace server {

using platform::Socket;

inline constexpr std::size_t kReceiveSize = 32768;
inline constexpr std::uint32_t kReadTimeLimitMilliseconds = 60000;
inline constexpr std::uint32_t kFirstByteTimeLimitMilliseconds = 45000;
// The largest header block and body a request may have; past them the request is refused.
inline constexpr std::size_t kMaxHeaderBlockBytes = 64 * 1024;
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;

// Receives until IsComplete says the bytes so far complete what the reader waits for, or the peer closes.
class SocketReader {
public:
    explicit SocketReader(Socket socket) : socket_(socket) {}

    // The bytes received. Throws WindowsSocketException on a socket error (WSAETIMEDOUT when one receive
    // waited past the socket's time-out) and with WSAECONNABORTED past the time limits.
    const std::string& Read();

    // Adds bytes as if received; the parse runs on the next IsComplete.
    void Take(std::string_view bytes) { received_ += bytes; }
    virtual bool IsComplete() = 0;

    // Shortened limits for tests.
    void SetTimeLimits(std::uint32_t totalMilliseconds, std::uint32_t firstByteMilliseconds)
    {
        totalLimit_ = totalMilliseconds;
        firstByteLimit_ = firstByteMilliseconds;
    }

protected:
    ~SocketReader() = default;

    Socket socket_;
    std::string received_;
    std::string bodyStart_;

private:
    std::uint32_t totalLimit_ = kReadTimeLimitMilliseconds;
    std::uint32_t firstByteLimit_ = kFirstByteTimeLimitMilliseconds;
};

// Reads the rest of a body: complete once the expected length is reached, at once when it is negative.
class BodyReader : public SocketReader {
public:
    BodyReader(Socket socket, std::int32_t expectedLength) : SocketReader(socket), expected_(expectedLength) {}
    bool IsComplete() override
    {
        return expected_ < 0 || received_.size() >= static_cast<std::size_t>(expected_);
    }

private:
    std::int32_t expected_;
};

// Remove trailing or leading white space (TAB, LF, VT, FF, CR, blank); bytes of 0x80 and above never are.
void TrimRight(std::string& text);
void TrimLeft(std::string& text);

}  // namespace server
