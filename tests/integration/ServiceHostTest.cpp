// The executable's process entry: command words in a child process, and service mode run and stopped by signal.
#include "integration/ServerProcess.h"
#include "platform/Registry.h"
#include "support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace testing_support;

// The server binary with arguments and extra environment entries; killed at the end if still running.
class Child {
public:
    // Both lists are taken by value because the constructor extends them and hands out pointers
    // into their strings, which must stay alive until posix_spawn has returned.
    explicit Child(std::vector<std::string> arguments, std::vector<std::string> environment = {})
    {
        arguments.insert(arguments.begin(), WM_SERVER_BINARY);
        for (char** entry = environ; *entry != nullptr; ++entry) {
            // Inherited entries go behind the test's own. If a name such as NOTIFY_SOCKET occurs
            // twice, a lookup that takes the first match, as getenv does in glibc, finds the
            // test's value.
            environment.emplace_back(*entry);
        }
        std::vector<char*> argv;
        std::vector<char*> envp;
        // Pointers are collected only now that both lists are complete; a later insertion could
        // move the strings and leave the pointers dangling.
        for (std::string& word : arguments) {
            argv.push_back(word.data());
        }
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        // posix_spawn finds the end of each array by its null pointer.
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, WM_SERVER_BINARY, nullptr, nullptr, argv.data(), envp.data()) != 0) {
            pid_ = -1;
        }
    }
    ~Child()
    {
        // Positive only while a spawned child has not been waited for.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Sends the signal (none: 0) and returns the exit code (-1 when it did not exit normally).
    int Wait(int signal = 0)
    {
        if (signal != 0) {
            ::kill(pid_, signal);
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // The child has been reaped and its id may be given to another process, so the destructor
        // must not signal it.
        pid_ = -1;
        // A child killed by the signal gives -1, so an expected 0 after SIGTERM proves that the
        // server handled the signal and left normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
};

// A datagram socket in the role of systemd's notify socket.
class NotifySocket {
public:
    explicit NotifySocket(const std::string& path) : path_(path)
    {
        // Datagrams keep their boundaries, so one receive yields exactly one message. The
        // close-on-exec flag keeps the descriptor out of the spawned server.
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Leaves at least the last byte of the zeroed field alone, so the path is always
        // terminated.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~NotifySocket() { ::close(fd_); ::unlink(path_.c_str()); }
    // The next message, empty after 20 s without one.
    std::string Next()
    {
        pollfd ready{fd_, POLLIN, 0};
        // A timeout gives 0 and an error -1; both end in an empty text, so a missing message fails
        // the comparison instead of blocking the test.
        if (::poll(&ready, 1, 20000) != 1) {
            return {};
        }
        char buffer[4096];
        ssize_t count = ::recv(fd_, buffer, sizeof buffer, 0);
        return count > 0 ? std::string(buffer, static_cast<std::size_t>(count)) : std::string();
    }

private:
    std::string path_;
    int fd_ = -1;
};

// The result of GetString is dropped, so callers see a missing value and an empty one alike.
std::string LocalService()
{
    std::string value;
    foundation::Registry(platform::HKEY_CLASSES_ROOT, "AppID\\{4E7B2C91-8D3A-4F6E-B215-9C0D7A3E6F48}")
        .GetString("LocalService", value);
    return value;
}

TEST(ServiceHost, CommandWordsRegisterAndReturn)
{
    TemporaryRegistry registry;
    EXPECT_EQ(Child({"-RegServer"}).Wait(), 0);
    EXPECT_EQ(LocalService(), "");
    std::string status;
    // The listener writes this value during setup, so its absence shows that the command word
    // returned without starting one.
    EXPECT_FALSE(ServerKey().GetString("ErrorStatus", status)) << "no server ran";
    // Written with a slash and in capitals here, with a dash and mixed case in the tests below.
    EXPECT_EQ(Child({"/SERVICE"}).Wait(), 0);
    EXPECT_EQ(LocalService(), "Quorvanta Wendlemark Server");
    EXPECT_EQ(TemporaryRegistry::ReadFile(registry.Folder() + "/hgx-wendlemark-server.service").rfind("# The service", 0), 0u);

    // Followed by further text the word does nothing: the server starts as usual.
    Child server({"-RegServer", "later"}, {"NOTIFY_SOCKET="});
    // The value was still missing after the first command, and a status that arrives now shows
    // that a listener was set up.
    EXPECT_EQ(AwaitErrorStatus(), "");
    EXPECT_EQ(server.Wait(SIGTERM), 0);
}

TEST(ServiceHost, StartedByTheServiceManagerReportsItsStatesAndStopsOnSigterm)
{
    TemporaryRegistry registry;
    ASSERT_EQ(Child({"-Service"}).Wait(), 0);
    // Bound before the server is spawned, so that its first message already finds a receiver.
    NotifySocket notify(registry.Folder() + "/notify");
    Child service({}, {"NOTIFY_SOCKET=" + registry.Folder() + "/notify"});
    EXPECT_EQ(notify.Next(), "STATUS=start pending");
    EXPECT_EQ(notify.Next(), "READY=1\nSTATUS=running");
    ASSERT_EQ(AwaitErrorStatus(), "");
    int port = AwaitListeningPort();
    ASSERT_NE(port, 0);
    EXPECT_EQ(Ask(port, "GET /NoSuchPage.htm HTTP/1.0\r\n\r\n"), "HTTP/1.0 404\r\n\r\n\r\n");
    std::uint32_t startType = 0;
    EXPECT_TRUE(ServerKey().GetDword("ServiceStartType", startType));
    EXPECT_EQ(startType, 2u) << "installed with automatic start";

    EXPECT_EQ(service.Wait(SIGTERM), 0);
    // Both stop messages were sent before the process ended; they wait in the socket's queue and
    // are read in order afterwards.
    EXPECT_EQ(notify.Next(), "STOPPING=1\nSTATUS=stop pending");
    EXPECT_EQ(notify.Next(), "STATUS=stopped");
    // This text comes from Ask itself: nothing listens on the port any more.
    EXPECT_EQ(Ask(port, "GET / HTTP/1.0\r\n\r\n"), "cannot connect");
}

TEST(ServiceHost, StartedByAUserWhileLocalServiceIsSetRunsAsAPlainProcess)
{
    TemporaryRegistry registry;
    ASSERT_EQ(Child({"-Service"}).Wait(), 0);
    // The empty entry stands before any inherited one, so a notify socket in the test runner's own
    // environment does not turn this into a service start.
    Child server({}, {"NOTIFY_SOCKET="});
    ASSERT_EQ(AwaitErrorStatus(), "");
    EXPECT_NE(AwaitListeningPort(), 0);
    EXPECT_EQ(server.Wait(SIGINT), 0);
}

}  // namespace
