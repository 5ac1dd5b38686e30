// TCP sockets over POSIX that report their failures as WinSock error numbers (see SocketErrors.h).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A socket is a small integer; -1 stands for "no socket".
using Socket = int;
inline constexpr Socket INVALID_SOCKET = -1;

// Every call below returns SOCKET_ERROR (or INVALID_SOCKET) on failure and leaves the WinSock number in
// the thread's last socket error. A receive or send that runs into its time-out reports WSAETIMEDOUT.

// Sends up to length bytes; never raises SIGPIPE. Returns the count sent.
int Send(Socket socket, const char* bytes, int length);
// Receives up to length bytes; 0 when the peer has closed its side.
int Receive(Socket socket, char* buffer, int length);
// Waits up to timeoutMilliseconds for bytes (or the peer's close) to read: 1 ready, 0 not, SOCKET_ERROR.
int WaitReadable(Socket socket, int timeoutMilliseconds);

int CloseSocket(Socket socket);
// Ends the sending side: the peer reads the end of the stream after the bytes already sent.
int ShutdownSend(Socket socket);
// Ends both sides; a thread blocked in Accept on a listening socket wakes with an error.
int ShutdownBoth(Socket socket);

int SetReceiveTimeout(Socket socket, int milliseconds);
int SetSendTimeout(Socket socket, int milliseconds);
int SetKeepAlive(Socket socket, bool on);

// The peer's IPv4 address in dotted form.
int GetPeerAddress(Socket socket, std::string& dotted);

// An IPv4 stream socket.
Socket CreateTcpSocket();
// Binds to 127.0.0.1 (loopback) or to every interface, at the port (0: the system chooses).
int BindIPv4(Socket socket, bool loopback, int port);
// The local port the socket is bound to.
int GetLocalPort(Socket socket);
int Listen(Socket socket, int backlog);
// Waits for the next connection.
Socket Accept(Socket listening);

// Connects to 127.0.0.1 at the port (clients in tests and tools).
Socket ConnectLoopback(int port);
// Two connected stream sockets (tests).
int CreateSocketPair(Socket pair[2]);

}  // namespace platform
