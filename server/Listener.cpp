// Listener set-up (install settings, start type, socket, "ErrorStatus") and the accept loop.
#include "server/Listener.h"

#include "server/HTTPConnectionThread.h"
#include "server/ServerSettings.h"
#include "server/SocketWriter.h"
#include "foundation/Exceptions.h"
#include "platform/OsThread.h"
#include "platform/SocketErrors.h"
#include "platform/TickCount.h"

#include <cerrno>
#include <climits>
#include <cstdio>

namespace server {
namespace {

// Runs the server's accept loop on a thread of its own. The constructor starts the thread; Run
// moves the install settings, opens the socket, signals that set-up is over and accepts clients
// until Accept clears goOn. socket_ and stopping_ are shared with the thread that calls Stop and
// are guarded by the socket lock, while setUpDone_ lets other threads wait for the outcome.
// Socket, bind, listen and fatal accept errors are left in the registry value "ErrorStatus".
constexpr std::uint32_t kBackOffMilliseconds = 100;

std::string Format(const char* format, int number)
{
    char text[128];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

void WriteErrorStatus(const std::string& text)
{
    foundation::Registry serverKey(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath);
    serverKey.SetString("ErrorStatus", text);
}

// Failures that concern one client or a passing shortage; the listening socket itself is fine.
bool IsPassingAcceptError(int error)
{
    // Written as an exclusion, so an error code not named here keeps the listener running.
    return error != platform::WSAENOTSOCK && error != platform::WSAEINVAL && error != platform::WSAEFAULT;
}

}  // namespace

// A value missing from the source leaves the destination as it is. The copy is written before the
// original is deleted, so an exception from the write does not lose the value.
void MoveDwordValue(foundation::Registry_Base& source, foundation::Registry_Base& destination, const std::string& name,
                    bool deleteFromSource)
{
    std::uint32_t value;
    if (source.GetDword(name, value)) {
        destination.SetDword(name, value);
        if (deleteFromSource) {
            source.DeleteValue(name);
        }
    }
}

void MoveStringValue(foundation::Registry_Base& source, foundation::Registry_Base& destination,
                     const std::string& name, bool deleteFromSource)
{
    std::string value;
    if (source.GetString(name, value)) {
        destination.SetString(name, value);
        if (deleteFromSource) {
            source.DeleteValue(name);
        }
    }
}

void MoveInstallSettings()
{
    foundation::Registry serverKey(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath);
    foundation::Registry installKey(foundation::HKEY_LOCAL_MACHINE,
                                    std::string(foundation::kServerKeyPath) + "\\InstallSettings");
    // Deleting the source makes each install setting take effect once; a value changed later in
    // the server key is not overwritten at the next start.
    MoveStringValue(installKey, serverKey, "Server Name", true);
    MoveDwordValue(installKey, serverKey, "DynamicLookup", true);
    MoveDwordValue(installKey, serverKey, "ProxyPort", true);
}

Listener::Listener() : setUpDone_(platform::CreateEventHandle(true, false))
{
    // Created suspended so that the thread does not run before thread_ is stored and checked.
    // Starting it in the constructor body also means that every member it uses is already
    // initialised.
    thread_ = platform::OsThread::CreateSuspended([this] { ThreadProc(this); });
    if (!thread_) {
        throw int{EAGAIN};
    }
    thread_->Resume();
}

Listener::~Listener()
{
    if (thread_) {
        Stop();
    }
}

void Listener::ThreadProc(Listener* listener)
{
    try {
        listener->Run();
    } catch (...) {
    }
    // Signalled here as well, because a set-up that throws never reaches the signal in Run and
    // waiting threads would sit out their time-out.
    platform::SetEvent(listener->setUpDone_);
}

void Listener::Run()
{
    try {
        MoveInstallSettings();
        CreateSocket();
        platform::SetEvent(setUpDone_);
        // When CreateSocket returned without a socket, the first Accept finds INVALID_SOCKET and
        // ends the loop at once.
        while (AcceptConnection()) {
        }
        CloseSocket();
    } catch (...) {
        CloseSocket();
    }
}

void Listener::CreateSocket()
{
    bool dynamic = true;
    int port = GetListenPortSettings(dynamic);

    foundation::Registry serviceKey(foundation::HKEY_LOCAL_MACHINE, kServiceKeyPath);
    std::uint32_t start = serviceKey.ReadDword("Start", 0xFFFFFFFFu);
    // 2, 3 and 4 are the Windows start types automatic, manual and disabled; any other value is
    // replaced by automatic.
    if (start != 2 && start != 3 && start != 4) {
        try {
            serviceKey.SetDword("Start", 2);
        } catch (const foundation::RegistryKeyMissing&) {
            // No service branch in this registry (the program runs as a plain process): nothing to fix.
        }
    }
    foundation::Registry serverKey(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath);
    serverKey.SetDword("ServiceStartType", start);

    Socket socket = platform::CreateTcpSocket();
    if (socket == platform::INVALID_SOCKET) {
        WriteErrorStatus(Format("main socket invalid with error = %d", platform::GetLastSocketError()));
        return;
    }
    {
        foundation::CriticalSectionLock lock(&socketLock_);
        // Stop may have run before there was a socket to shut down. Without this check under the
        // lock, the thread could go on to block in accept with nobody left to wake it.
        if (stopping_) {
            platform::CloseSocket(socket);
            return;
        }
        socket_ = socket;
    }
    // Binding to port 0 lets the system choose a free port, which is why the dynamic case reads
    // the real number back afterwards.
    if (platform::BindIPv4(socket, dynamic, dynamic ? 0 : port) != 0) {
        WriteErrorStatus(Format("failed to bind to socket on port %d", port));
        throw foundation::SilentException();
    }
    if (dynamic) {
        port = platform::GetLocalPort(socket);
        serverKey.SetDword("ProxyPort", static_cast<std::uint32_t>(port));
        SetListenPort(port);
    }
    if (platform::Listen(socket, INT_MAX) != 0) {
        WriteErrorStatus(Format("failed to listen to socket on port %d", port));
        throw foundation::SilentException();
    }
    // Set only after listen has succeeded, so a failed set-up leaves the port at 0.
    listeningPort_ = port;
    serverKey.SetString("ErrorStatus", "");
}

bool Listener::IsListening() const
{
    foundation::CriticalSectionLock lock(&socketLock_);
    return socket_ != platform::INVALID_SOCKET;
}

bool Listener::WaitUntilSetUp(std::uint32_t timeoutMilliseconds) const
{
    return platform::WaitForHandle(setUpDone_, timeoutMilliseconds, false) == platform::WAIT_OBJECT_0;
}

void Listener::CloseSocket()
{
    foundation::CriticalSectionLock lock(&socketLock_);
    if (socket_ != platform::INVALID_SOCKET) {
        platform::CloseSocket(socket_);
        socket_ = platform::INVALID_SOCKET;
    }
    listeningPort_ = 0;
}

Socket Listener::Accept(bool& goOn)
{
    goOn = true;
    Socket listening;
    {
        foundation::CriticalSectionLock lock(&socketLock_);
        // The handle is copied under the lock and used outside it: accept blocks, and holding the
        // lock meanwhile would keep Stop from getting in to wake it.
        listening = socket_;
        if (listening == platform::INVALID_SOCKET || stopping_) {
            goOn = false;
            return platform::INVALID_SOCKET;
        }
    }
    Socket accepted = platform::Accept(listening);
    if (accepted != platform::INVALID_SOCKET) {
        // A silent client fails its receive after 10 s; a client that stops reading fails a send after 10 s,
        // so it cannot hold the socket lock that every connection's sends share.
        platform::SetReceiveTimeout(accepted, kAcceptedReceiveTimeoutMilliseconds);
        platform::SetSendTimeout(accepted, kAcceptedSendTimeoutMilliseconds);
        platform::SetKeepAlive(accepted, true);
        return accepted;
    }
    // Read at once, before another call can replace the last socket error.
    int error = platform::GetLastSocketError();
    {
        foundation::CriticalSectionLock lock(&socketLock_);
        // During a stop the failed accept is the result of the shutdown, so it is not recorded as
        // an error.
        if (stopping_) {
            goOn = false;
            return platform::INVALID_SOCKET;
        }
    }
    // Descriptors or buffers have run out, and accept would probably fail again at once; the pause
    // keeps the loop from spinning until some are released.
    if (error == platform::WSAEMFILE || error == platform::WSAENOBUFS) {
        platform::SleepMilliseconds(kBackOffMilliseconds);
    } else if (!IsPassingAcceptError(error)) {
        WriteErrorStatus(Format("accept failed on port %d", listeningPort_.load()) + Format(" with error = %d", error));
        goOn = false;
    }
    return platform::INVALID_SOCKET;
}

bool Listener::AcceptConnection()
{
    bool goOn;
    Socket accepted = Accept(goOn);
    if (accepted != platform::INVALID_SOCKET) {
        try {
            new HTTPConnectionThread(accepted);  // owns itself from here on
        } catch (int) {
            // No thread for this client: drop it and keep serving the others.
            CloseClientSocket(&accepted);
            platform::SleepMilliseconds(kBackOffMilliseconds);
        }
    }
    return goOn;
}

// Must not be called on the listener thread, which would then wait for its own end. A later call,
// or the destructor, finds thread_ empty and returns at once.
void Listener::Stop()
{
    if (!thread_) {
        return;
    }
    {
        foundation::CriticalSectionLock lock(&socketLock_);
        stopping_ = true;
        // Shutting the socket down wakes a blocked accept; the listener thread closes it on its way out, so
        // no descriptor is closed while another thread may still use its number.
        if (socket_ != platform::INVALID_SOCKET) {
            platform::ShutdownBoth(socket_);
        }
    }
    foundation::WaitAlertable(thread_->Handle(), platform::INFINITE);
    thread_.reset();
}

}  // namespace server
