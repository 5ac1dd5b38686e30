// The process-wide socket lock, sending and closing client sockets, and the buffered socket writer.
#pragma once

#include "foundation/Synchronisation.h"
#include "platform/Sockets.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace server {

using platform::Socket;

// Every send to and every close of a client socket happens while holding this lock, so the bytes of one
// SendAll are never interleaved with another's and no socket is closed during a send on it. Never destroyed:
// connection threads may still close sockets while the process exits.
foundation::CriticalSection& SocketLock();

// Sends every byte or throws WindowsSocketException with the WinSock error.
void SendAll(Socket socket, const char* bytes, std::size_t length);
// SendAll of the bytes, without a header and without closing.
void SendNarrowString(Socket socket, std::string_view bytes);

// When *socket is open: ends the sending side, reads and drops what the client still sends (bounded),
// closes the socket and sets *socket to -1. Reports no errors.
void CloseClientSocket(Socket* socket);
// Reads and drops pending input until the peer closes, or a byte or time bound is reached.
void DrainSocketInput(Socket socket);

inline constexpr std::size_t kDrainByteLimit = 1 << 20;
inline constexpr int kDrainMilliseconds = 1000;

// A buffer that delivers its bytes to a destination once a size threshold or a time interval is reached.
// The buffer lock is always taken before the socket lock.
class WriteSocketBase {
public:
    WriteSocketBase() = default;
    virtual ~WriteSocketBase() = default;
    WriteSocketBase(const WriteSocketBase&) = delete;
    WriteSocketBase& operator=(const WriteSocketBase&) = delete;

    void Append(const char* bytes, std::size_t length);
    void Flush();
    void FlushIfDue();

    // 0 switches the threshold or the interval off.
    void SetFlushThreshold(std::uint32_t bytes);
    void SetFlushInterval(std::uint32_t milliseconds);

protected:
    virtual void WriteRaw(const char* bytes, std::size_t length) = 0;
    void Reserve(std::size_t bytes);

private:
    void FlushLocked();

    foundation::CriticalSection bufferLock_;
    std::vector<char> buffer_;
    std::uint32_t flushThreshold_ = 0;
    std::uint32_t lastFlushTick_ = 0;
    std::uint32_t flushInterval_ = 0;
};

inline constexpr std::uint32_t kSocketFlushThreshold = 15360;

// A writer on a client socket: flushes at 15360 bytes; an owning writer closes the socket when destroyed.
class WriteSocketWrapper : public WriteSocketBase {
public:
    WriteSocketWrapper(Socket socket, bool owns);
    ~WriteSocketWrapper() override;

    void Write(std::string_view bytes) { Append(bytes.data(), bytes.size()); }
    // Flushes (a failure is dropped) and closes the socket.
    virtual void Close();

    Socket GetSocket() const { return socket_; }

protected:
    void WriteRaw(const char* bytes, std::size_t length) override;

private:
    Socket socket_;
    bool owns_;
};

}  // namespace server
