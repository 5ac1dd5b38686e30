// Processes through posix_spawn, with a pidfd as the process handle so that waits never hit a reused id.
#include "platform/Processes.h"

#include "platform/Files.h"
#include "platform/SystemErrors.h"

#include <cerrno>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts child processes and collects their exit codes. CreateProcess spawns a program and hands
// out a pidfd, which the caller passes to WaitForProcess and CloseProcessHandle, or to
// ReleaseProcessHandle when the exit code does not matter. RunAndCapture stands apart: it spawns,
// reads the output through a pipe and reaps by process id, all in one call. Failed starts are
// reported as Windows error codes, and CreateProcess also keeps its result per thread for
// GetLastProcessError.
extern char** environ;

namespace platform {
namespace {

// The pointers lead into the strings of words, so words must stay alive and unchanged until the
// spawn call returns. The null pointer marks the end of argv.
std::vector<char*> ArgumentPointers(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

int OpenProcessDescriptor(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

thread_local int lastProcessError = ERROR_SUCCESS;

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        if (i >= line.size()) {
            return words;
        }
        std::string word;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            // Backslashes are counted first because their meaning depends on what follows. Before
            // a quote each pair gives one backslash and an odd one makes the quote literal;
            // elsewhere they stand as they are. So a\\\"b gives a\"b, while C:\x stays C:\x.
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                word.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    word += '"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    word += '"';  // "" inside quotes is a literal quote
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                word.append(backslashes, '\\');
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
                    word += line[i++];
                }
            }
        }
        words.push_back(std::move(word));
    }
}

int CreateProcess(std::string_view program, const std::vector<std::string>& arguments, std::string_view workingFolder,
                  PROCESS_INFORMATION& information)
{
    information = PROCESS_INFORMATION{};
    std::vector<std::string> words{ToSystemPath(program)};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = ArgumentPointers(words);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, ToSystemPath(workingFolder).c_str());
    }
    pid_t pid = 0;
    int error = ::posix_spawn(&pid, words.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        lastProcessError = WindowsErrorFromErrno(error);
        return lastProcessError;
    }
    lastProcessError = ERROR_SUCCESS;
    // The child has not been waited for yet, so its id still belongs to it when the descriptor is
    // opened.
    information.hProcess = OpenProcessDescriptor(pid);
    information.dwProcessId = static_cast<std::uint32_t>(pid);
    information.dwThreadId = static_cast<std::uint32_t>(pid);
    return ERROR_SUCCESS;
}

bool WaitForProcess(const PROCESS_INFORMATION& information, std::uint32_t timeoutMilliseconds, int& exitCode)
{
    if (information.hProcess < 0) {
        return false;
    }
    pollfd descriptor{information.hProcess, POLLIN, 0};
    int ready = 0;
    do {
        // UINT32_MAX becomes -1 here, which poll takes as no time limit.
        ready = ::poll(&descriptor, 1, static_cast<int>(timeoutMilliseconds));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        return false;
    }
    siginfo_t info{};
    if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(information.hProcess), &info, WEXITED) != 0) {
        return false;
    }
    // si_status holds the exit code after a normal end, otherwise the signal number: SIGKILL, 9,
    // gives 137.
    exitCode = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    return true;
}

void CloseProcessHandle(PROCESS_INFORMATION& information)
{
    if (information.hProcess >= 0) {
        ::close(information.hProcess);
    }
    information = PROCESS_INFORMATION{};
}

void ReleaseProcessHandle(PROCESS_INFORMATION& information)
{
    const int descriptor = information.hProcess;
    // From here on the descriptor belongs to the thread below alone; a later CloseProcessHandle on
    // the same structure finds -1 and closes nothing.
    information = PROCESS_INFORMATION{};
    if (descriptor < 0) {
        return;
    }
    std::thread([descriptor] {
        siginfo_t info{};
        while (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(descriptor), &info, WEXITED) != 0 &&
               errno == EINTR) {
        }
        ::close(descriptor);
    }).detach();
}

int GetLastProcessError() { return lastProcessError; }

int RunAndCapture(const std::vector<std::string>& argvIn, std::string& output, int& exitCode)
{
    output.clear();
    std::vector<std::string> words = argvIn;
    std::vector<char*> argv = ArgumentPointers(words);
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return LastWindowsError();
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on standard output lacks the close-on-exec flag, so it survives into the program
    // while the original pipe ends are closed there.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int error = ::posix_spawnp(&pid, words.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (error != 0) {
        ::close(pipeEnds[0]);
        return WindowsErrorFromErrno(error);
    }
    char buffer[4096];
    // read returns 0 only when no write end is left open, which is why the parent closed its own
    // above.
    for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // Past the limit the loop still reads and discards, or the program could block on a full
        // pipe and never end.
        if (output.size() < 65536) {
            output.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ERROR_SUCCESS;
}

}  // namespace platform
