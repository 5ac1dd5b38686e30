// Load of plain-text translation through the real server and the sample engine: requests per second at 64
// concurrent clients, and the time until the first sentence of a 100-sentence text arrives.
#include "platform/Sockets.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The child gets this environment, including the two variables that main sets before it spawns the
// server.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Both strings go into the XML as they are, so the caller must pass text that is already valid
// there. The Content-Length is the byte count of the body alone.
std::string Request(const std::string& text, const std::string& options)
{
    const std::string body = "<t:Translate><t:sourceLang>en</t:sourceLang><t:targetLang>fr</t:targetLang><t:Options>" +
                             options + "</t:Options><t:sourceText>" + text + "</t:sourceText></t:Translate>";
    return "POST /Translation HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sends the request; returns the milliseconds until the marker first arrived (or -1), reading to the end.
double Exchange(int port, const std::string& request, const std::string& marker, std::size_t& bytes)
{
    const Clock::time_point start = Clock::now();
    platform::Socket socket = platform::ConnectLoopback(port);
    if (socket == platform::INVALID_SOCKET) {
        // Without a connection the caller's byte count is left as it was.
        return -1;
    }
    platform::Send(socket, request.data(), static_cast<int>(request.size()));
    // Sending ends here while the socket stays open, because the answer is still to be read from
    // it.
    platform::ShutdownSend(socket);
    std::string answer;
    double first = -1;
    char buffer[16384];
    // The loop ends on zero or a negative result, so the end of the answer is the end of the
    // connection and no answer header is parsed.
    for (int received; (received = platform::Receive(socket, buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(received));
        // The search runs over everything received so far and not over the last buffer, so a
        // marker split between two reads is still found. Once the time is set, the test on first
        // skips further searches.
        if (first < 0 && answer.find(marker) != std::string::npos) {
            first = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }
    platform::CloseSocket(socket);
    bytes = answer.size();
    return first;
}

}  // namespace

int main()
{
    // The process id in the name keeps runs that overlap from sharing a folder.
    const std::filesystem::path home = std::filesystem::temp_directory_path() / ("wm-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(home / "registry");
    std::filesystem::copy_file(WM_SAMPLE_ENGINE_REG, home / "registry" / "HKEY_LOCAL_MACHINE.reg");
    // Both variables must be set before the spawn, since the child takes its environment at that
    // moment.
    setenv("WENDLEMARK_HOME", home.c_str(), 1);
    setenv("WENDLEMARK_REGISTRY", (home / "registry").c_str(), 1);

    // The server prints its address on its standard output.
    int output[2];
    if (pipe(output) != 0) {
        return 1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, descriptor 1 becomes the write end of the pipe, so what it prints can be read
    // here.
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    char* arguments[] = {const_cast<char*>(WM_SERVER_BINARY), nullptr};
    pid_t server = -1;
    if (posix_spawn(&server, WM_SERVER_BINARY, &actions, nullptr, arguments, environ) != 0) {
        return 1;
    }
    // The parent has to give up its own write end. Otherwise the read below would not see the end
    // of the pipe if the server exited without printing a line, and it would wait forever.
    close(output[1]);
    std::string line;
    char c = 0;
    while (read(output[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    // The port is whatever follows the last colon, so a line ending in ":8080" gives 8080. Without
    // a colon rfind returns npos, adding 1 wraps to 0 and the whole line is parsed; text that
    // isn't a number gives 0 and is reported below.
    const int port = std::atoi(line.substr(line.rfind(':') + 1).c_str());
    if (port <= 0) {
        std::fprintf(stderr, "server did not start: %s\n", line.c_str());
        return 1;
    }

    // Requests per second: 64 clients, each sending one-sentence translations one after the other.
    const std::string small = Request("Hello world.", "");
    constexpr int kClients = 64;
    constexpr auto kDuration = std::chrono::seconds(5);
    std::atomic<long> done{0};
    std::atomic<long> failed{0};
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&] {
            // The clock is checked before each request, so a request begun just inside the limit
            // still runs to its end and is counted.
            while (Clock::now() - start < kDuration) {
                std::size_t bytes = 0;
                // An exchange counts as failed both when no connection was made and when the
                // answer ended without the marker, since both give -1.
                Exchange(port, small, "{Mark:en-fr}Hello world.", bytes) >= 0 ? ++done : ++failed;
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    // The elapsed time is measured after the joins and not taken as five seconds, because the last
    // requests finish after the limit.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("translation requests per second at %d clients: %.0f (%ld answered, %ld failed, %.1f s)\n", kClients,
                done / seconds, done.load(), failed.load(), seconds);

    // Time to the first sentence of a 100-sentence text, in sentence form, best and median of 20.
    std::string text;
    for (int i = 0; i < 100; ++i) {
        // The letter repeats after 26 sentences: sentence 0 and sentence 26 both get "a".
        text += "This is sentence number " + std::string(1, static_cast<char>('a' + i % 26)) + " of the text. ";
    }
    // The options are percent-encoded, so their markup doesn't show up as elements inside
    // t:Options.
    const std::string large = Request(text, "%3Ct%3AOption%20Name%3D%22TransVersion%22%3E1%3C%2Ft%3AOption%3E");
    std::vector<double> firsts;
    std::vector<double> totals;
    for (int i = 0; i < 20; ++i) {
        const Clock::time_point begin = Clock::now();
        std::size_t bytes = 0;
        firsts.push_back(Exchange(port, large, "</Sentence>", bytes));
        totals.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    std::sort(firsts.begin(), firsts.end());
    std::sort(totals.begin(), totals.end());
    // With 20 sorted values, index 10 is the upper of the two middle ones, and the front is the
    // fastest.
    std::printf("first sentence of a 100-sentence text: %.2f ms median, %.2f ms best (whole answer %.2f ms median)\n",
                firsts[firsts.size() / 2], firsts.front(), totals[totals.size() / 2]);

    kill(server, SIGTERM);
    // Waiting for the server's exit comes before the removal of its home folder, so it can't still
    // be working there.
    waitpid(server, nullptr, 0);
    std::error_code ignored;
    // The overload with an error code doesn't throw, so a failed cleanup leaves the exit code at
    // 0.
    std::filesystem::remove_all(home, ignored);
    return 0;
}
