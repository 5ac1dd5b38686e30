// Starting programs: a new process in a working folder, and a short-lived helper whose output is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A started process. The process handle is a descriptor that refers to the process (never to a reused id);
// the caller owns it and closes it with CloseProcessHandle. There is no separate thread handle (-1); the
// thread id of the first thread is the process id.
struct PROCESS_INFORMATION {
    int hProcess = -1;
    int hThread = -1;
    std::uint32_t dwProcessId = 0;
    std::uint32_t dwThreadId = 0;
};

// The words of a command line split as Windows programs split theirs: blanks separate, double quotes
// group, and backslashes before a double quote escape it.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Starts the program ("\" or "/" path) with the arguments in the working folder (empty: the caller's) and
// the caller's environment, inheriting no descriptors beyond the standard three. ERROR_SUCCESS or the
// Windows error of the start (ERROR_FILE_NOT_FOUND for a missing program).
int CreateProcess(std::string_view program, const std::vector<std::string>& arguments, std::string_view workingFolder,
                  PROCESS_INFORMATION& information);

// Waits at most the time for the process to end; true with its exit code when it ended (the process is
// then reaped).
bool WaitForProcess(const PROCESS_INFORMATION& information, std::uint32_t timeoutMilliseconds, int& exitCode);

void CloseProcessHandle(PROCESS_INFORMATION& information);

// Lets go of a started process that keeps running on its own: the handle is closed once the process has
// ended and been reaped in the background, so it never stays behind as a zombie.
void ReleaseProcessHandle(PROCESS_INFORMATION& information);

// The Windows error of the calling thread's last failed CreateProcess (ERROR_SUCCESS after a success).
int GetLastProcessError();

// Runs a program found on the search path with the arguments, collects its standard output (at most
// 64 KB) and waits for it: ERROR_SUCCESS with its exit code, or the Windows error of the start.
int RunAndCapture(const std::vector<std::string>& argv, std::string& output, int& exitCode);

}  // namespace platform
