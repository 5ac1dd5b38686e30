// Short progress and problem texts of the library, handed to whatever user interface the program has.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace webaccess {

// What a client program shows the texts with. The destructor stands first; the library calls the other two.
class StatusListener {
public:
    virtual ~StatusListener() = default;
    // Removes the texts shown so far.
    virtual void ClearStatus() = 0;
    virtual void ShowStatus(int level, const std::string& text) = 0;
};

// Level 0 progress and results, 1 connection problems, 2 failures of the local server. Narrow text in the
// system code page; from any thread. Without a listener the text waits (without its level) until one is
// installed: the waiting texts are shown, oldest first, with the level of the next report, before it.
void ReportStatus(int level, const std::string& text);
// Clears what the listener shows, or forgets the waiting texts.
void ClearStatusMessages();

// At most this many texts wait; the oldest gives way, so a program that never listens (the server) keeps
// only the latest ones.
inline constexpr std::size_t kMaxPendingStatusMessages = 100;

// Installs the client program's listener (null removes it) and returns the previous one. The listener is
// called under the reporter's lock, one report at a time; it may report again from within.
std::shared_ptr<StatusListener> SetStatusListener(std::shared_ptr<StatusListener> listener);

// The texts waiting for a listener, oldest first.
std::vector<std::string> PendingStatusMessages();

}  // namespace webaccess
