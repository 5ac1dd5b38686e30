// Sending and closing client sockets under the socket lock, and the buffered writer's flush rules.
#include "server/SocketWriter.h"

#include "foundation/Exceptions.h"
#include "platform/SocketErrors.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <cstring>

namespace server {

foundation::CriticalSection& SocketLock()
{
    static auto* lock = new foundation::CriticalSection;
    return *lock;
}

void SendAll(Socket socket, const char* bytes, std::size_t length)
{
    foundation::CriticalSectionLock lock(&SocketLock());
    std::size_t position = 0;
    while (position < length) {
        std::size_t piece = std::min<std::size_t>(length - position, 1 << 30);
        int sent = platform::Send(socket, bytes + position, static_cast<int>(piece));
        if (sent == platform::SOCKET_ERROR) {
            int error = platform::GetLastSocketError();
            if (error == platform::WSAEWOULDBLOCK) {
                continue;
            }
            throw foundation::WindowsSocketException(error);
        }
        position += static_cast<std::size_t>(sent);
    }
}

void SendNarrowString(Socket socket, std::string_view bytes) { SendAll(socket, bytes.data(), bytes.size()); }

void DrainSocketInput(Socket socket)
{
    char scratch[4096];
    std::size_t drained = 0;
    std::uint64_t deadline = platform::MonotonicMilliseconds() + kDrainMilliseconds;
    while (drained < kDrainByteLimit) {
        std::uint64_t now = platform::MonotonicMilliseconds();
        if (now >= deadline || platform::WaitReadable(socket, static_cast<int>(deadline - now)) != 1) {
            return;
        }
        int received = platform::Receive(socket, scratch, sizeof scratch);
        if (received <= 0) {
            return;
        }
        drained += static_cast<std::size_t>(received);
    }
}

void CloseClientSocket(Socket* socket)
{
    if (*socket == platform::INVALID_SOCKET) {
        return;
    }
    // The half-close sends our end of stream after the answer; draining what the client still sends keeps
    // the close from resetting the connection (which would destroy an answer the client has not read).
    // The drain runs outside the socket lock so that a slow client does not hold up other connections.
    {
        foundation::CriticalSectionLock lock(&SocketLock());
        platform::ShutdownSend(*socket);
    }
    DrainSocketInput(*socket);
    foundation::CriticalSectionLock lock(&SocketLock());
    platform::CloseSocket(*socket);
    *socket = platform::INVALID_SOCKET;
}

void WriteSocketBase::SetFlushThreshold(std::uint32_t bytes)
{
    foundation::CriticalSectionLock lock(&bufferLock_);
    flushThreshold_ = bytes;
}

void WriteSocketBase::SetFlushInterval(std::uint32_t milliseconds)
{
    foundation::CriticalSectionLock lock(&bufferLock_);
    flushInterval_ = milliseconds;
}

void WriteSocketBase::Reserve(std::size_t bytes)
{
    foundation::CriticalSectionLock lock(&bufferLock_);
    buffer_.reserve(bytes);
}

void WriteSocketBase::Append(const char* bytes, std::size_t length)
{
    if (length == 0) {
        return;
    }
    foundation::CriticalSectionLock lock(&bufferLock_);
    if (buffer_.capacity() - buffer_.size() < length) {
        buffer_.reserve(std::max(buffer_.size() * 2, buffer_.size() + length));
    }
    buffer_.insert(buffer_.end(), bytes, bytes + length);
    FlushIfDue();
}

void WriteSocketBase::FlushIfDue()
{
    foundation::CriticalSectionLock lock(&bufferLock_);
    if (buffer_.empty()) {
        return;
    }
    if (flushThreshold_ != 0 && buffer_.size() >= flushThreshold_) {
        FlushLocked();
    } else if (flushInterval_ != 0 && platform::GetTickCount() - lastFlushTick_ > flushInterval_) {
        // The difference survives the wrap of the 32-bit tick count.
        FlushLocked();
    }
}

void WriteSocketBase::Flush()
{
    foundation::CriticalSectionLock lock(&bufferLock_);
    FlushLocked();
}

void WriteSocketBase::FlushLocked()
{
    if (buffer_.empty()) {
        return;
    }
    WriteRaw(buffer_.data(), buffer_.size());
    buffer_.clear();
    lastFlushTick_ = platform::GetTickCount();
}

WriteSocketWrapper::WriteSocketWrapper(Socket socket, bool owns) : socket_(socket), owns_(owns)
{
    SetFlushThreshold(kSocketFlushThreshold);
    Reserve(kSocketFlushThreshold);
}

WriteSocketWrapper::~WriteSocketWrapper()
{
    if (socket_ != platform::INVALID_SOCKET && owns_) {
        WriteSocketWrapper::Close();
    }
}

void WriteSocketWrapper::Close()
{
    try {
        Flush();
    } catch (...) {
        // The client is gone; closing must happen all the same.
    }
    CloseClientSocket(&socket_);
}

void WriteSocketWrapper::WriteRaw(const char* bytes, std::size_t length) { SendAll(socket_, bytes, length); }

}  // namespace server
