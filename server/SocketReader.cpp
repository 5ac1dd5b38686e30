// The receive loop: 32 KB receives, the per-receive socket time-out and the two time limits of a read.
#include "server/SocketReader.h"

#include "foundation/Exceptions.h"
#include "platform/SocketErrors.h"
#include "platform/TickCount.h"

namespace server {
namespace {

// Collects bytes from a client socket into one growing buffer until the derived reader has enough,
// the peer closes, or an error or time limit throws. Completeness is asked before each receive, so
// bytes handed in through Take can finish a read without touching the socket. The trim helpers
// change the caller's string in place.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

const std::string& SocketReader::Read()
{
    if (received_.capacity() < kReceiveSize) {
        received_.reserve(kReceiveSize);
    }
    bool receivedAny = false;
    std::uint64_t start = platform::MonotonicMilliseconds();
    for (;;) {
        if (IsComplete()) {
            break;
        }
        std::uint64_t elapsed = platform::MonotonicMilliseconds() - start;
        if (elapsed > totalLimit_) {
            throw foundation::WindowsSocketException(platform::WSAECONNABORTED);
        }
        std::size_t size = received_.size();
        if (received_.capacity() - size < kReceiveSize) {
            received_.reserve(std::max(received_.capacity() * 2, size + kReceiveSize));
        }
        received_.resize(size + kReceiveSize);
        int count = platform::Receive(socket_, received_.data() + size, static_cast<int>(kReceiveSize));
        // Cut back before any throw or exit, so the buffer keeps only real bytes: with 1000 held
        // and 200 received, the size goes from 1000 to 33768 to 1200.
        received_.resize(size + (count > 0 ? static_cast<std::size_t>(count) : 0));
        if (count == platform::SOCKET_ERROR) {
            int error = platform::GetLastSocketError();
            if (error != platform::WSAEWOULDBLOCK) {
                throw foundation::WindowsSocketException(error);
            }
            // Bytes from Take or an earlier Read do not count as a first byte; receivedAny starts
            // afresh with each call.
            if (!receivedAny && elapsed > firstByteLimit_) {
                throw foundation::WindowsSocketException(platform::WSAECONNABORTED);
            }
            platform::SleepMilliseconds(10);
            continue;
        }
        if (count == 0) {
            break;
        }
        receivedAny = true;
    }
    return received_;
}

void TrimRight(std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) {
        --end;
    }
    text.erase(end);
}

void TrimLeft(std::string& text)
{
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) {
        ++start;
    }
    text.erase(0, start);
}

}  // namespace server
