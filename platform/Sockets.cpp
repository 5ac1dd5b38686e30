// POSIX sockets with WinSock error numbers: every failure leaves the mapped errno in the last socket error.
#include "platform/Sockets.h"

#include "platform/SocketErrors.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {
namespace {

// Wraps the POSIX socket calls so that callers written for WinSock see its return values and error
// numbers. On failure the wrappers go through Fail, or FailTransfer for sends and receives, which
// translate errno here, store it for the calling thread and return -1. Success leaves the stored
// error as it was, so it means something only right after a failed call. An errno without a
// counterpart is passed through unchanged and stays far below the 10000 range of the WinSock
// numbers.
int WinSockErrorFromErrno(int error)
{
    switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names have the same value, as on Linux, a second case label would not compile.
    case EWOULDBLOCK:
#endif
        return WSAEWOULDBLOCK;
    case EINTR: return WSAEINTR;
    // A closed or invalid descriptor is reported as "not a socket", the number WinSock gives for a
    // bad socket handle.
    case EBADF: return WSAENOTSOCK;
    case ENOTSOCK: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    // Sending after the peer has gone gives EPIPE, so callers see the same reset as for
    // ECONNRESET.
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return error;
    }
}

// Call it directly after the failing call, before anything else can change errno. The result, -1,
// equals INVALID_SOCKET too, so functions that return a Socket use it as well.
int Fail()
{
    SetLastSocketError(WinSockErrorFromErrno(errno));
    return SOCKET_ERROR;
}

// A blocking receive or send that ran into its SO_RCVTIMEO/SO_SNDTIMEO reports EAGAIN: that is a time-out,
// and must not look like "would block", which callers retry at once.
int FailTransfer()
{
    int error = errno;
    SetLastSocketError(error == EAGAIN || error == EWOULDBLOCK ? WSAETIMEDOUT : WinSockErrorFromErrno(error));
    return SOCKET_ERROR;
}

// Splits the time into seconds and microseconds: 1500 gives tv_sec 1 and tv_usec 500000. Zero
// turns the time-out off, so the call may block without limit.
int SetTimeout(Socket socket, int option, int milliseconds)
{
    timeval value{};
    value.tv_sec = milliseconds / 1000;
    value.tv_usec = (milliseconds % 1000) * 1000;
    return setsockopt(socket, SOL_SOCKET, option, &value, sizeof value) == 0 ? 0 : Fail();
}

}  // namespace

// May send less than length, so callers go on from the returned count. Length must not be
// negative, since it is cast to an unsigned size. A signal that interrupts the call before any
// byte is sent just leads to another try.
int Send(Socket socket, const char* bytes, int length)
{
    for (;;) {
        ssize_t sent = ::send(socket, bytes, static_cast<size_t>(length), MSG_NOSIGNAL);
        if (sent >= 0) {
            return static_cast<int>(sent);
        }
        if (errno != EINTR) {
            return FailTransfer();
        }
    }
}

// A length of 0 would also return 0 and look like the end of the stream, so pass a positive one.
// After an interrupting signal the receive starts again with its full time-out.
int Receive(Socket socket, char* buffer, int length)
{
    for (;;) {
        ssize_t received = ::recv(socket, buffer, static_cast<size_t>(length), 0);
        if (received >= 0) {
            return static_cast<int>(received);
        }
        if (errno != EINTR) {
            return FailTransfer();
        }
    }
}

// A negative time-out waits without limit. Unlike Send and Receive, an interrupting signal is not
// retried but reported as WSAEINTR.
int WaitReadable(Socket socket, int timeoutMilliseconds)
{
    pollfd entry{socket, POLLIN, 0};
    int ready = ::poll(&entry, 1, timeoutMilliseconds);
    if (ready < 0) {
        return Fail();
    }
    // poll also counts a hang-up or a socket error as ready, so 1 promises only that the next
    // Receive has something to report, perhaps a failure.
    return ready > 0 ? 1 : 0;
}

// Not repeated on failure: on Linux the descriptor is released even then, and another thread may
// already have been given the same number.
int CloseSocket(Socket socket) { return ::close(socket) == 0 ? 0 : Fail(); }
// Neither shutdown call frees the descriptor; CloseSocket is still needed afterwards.
int ShutdownSend(Socket socket) { return ::shutdown(socket, SHUT_WR) == 0 ? 0 : Fail(); }
int ShutdownBoth(Socket socket) { return ::shutdown(socket, SHUT_RDWR) == 0 ? 0 : Fail(); }

int SetReceiveTimeout(Socket socket, int milliseconds) { return SetTimeout(socket, SO_RCVTIMEO, milliseconds); }
int SetSendTimeout(Socket socket, int milliseconds) { return SetTimeout(socket, SO_SNDTIMEO, milliseconds); }

int SetKeepAlive(Socket socket, bool on)
{
    int value = on ? 1 : 0;
    return setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &value, sizeof value) == 0 ? 0 : Fail();
}

int GetPeerAddress(Socket socket, std::string& dotted)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return Fail();
    }
    // A socket of another family, such as one from CreateSocketPair, has no IPv4 address to show.
    // On failure dotted is left unchanged.
    if (address.sin_family != AF_INET) {
        SetLastSocketError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    dotted = text;
    return 0;
}

Socket CreateTcpSocket()
{
    // SOCK_CLOEXEC keeps the socket out of programs this process starts; an inherited copy would
    // hold the connection open after CloseSocket here.
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return socket >= 0 ? socket : Fail();
}

int BindIPv4(Socket socket, bool loopback, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port must lie in 0 to 65535, because the cast keeps only the low 16 bits. After binding
    // to 0, GetLocalPort tells which port the system chose.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(loopback ? INADDR_LOOPBACK : INADDR_ANY);
    return ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : Fail();
}

int GetLocalPort(Socket socket)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return Fail();
    }
    return ntohs(address.sin_port);
}

int Listen(Socket socket, int backlog) { return ::listen(socket, backlog) == 0 ? 0 : Fail(); }

Socket Accept(Socket listening)
{
    // The new socket does not take over the close-on-exec flag of the listening one, so it is
    // asked for again. A signal ends the wait with WSAEINTR, which an accept loop has to expect.
    int socket = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    return socket >= 0 ? socket : Fail();
}

Socket ConnectLoopback(int port)
{
    Socket socket = CreateTcpSocket();
    if (socket == INVALID_SOCKET) {
        return INVALID_SOCKET;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // The error is stored before the socket is closed, since close may overwrite errno.
        Fail();
        ::close(socket);
        return INVALID_SOCKET;
    }
    return socket;
}

// Both ends belong to the caller, and each needs its own CloseSocket.
int CreateSocketPair(Socket pair[2])
{
    return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0 ? 0 : Fail();
}

}  // namespace platform
