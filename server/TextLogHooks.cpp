// Error-log appends, the last-response dump, UTF-16 dump files, time stamps and ticket masking.
#include "server/TextLogHooks.h"

#include "server/ServerSettings.h"
#include "foundation/TimeUtilities.h"
#include "platform/CodePages.h"
#include "platform/ProgramFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

namespace server {
namespace {

// Writes log and dump files and masks client tickets in text. The error log and the last response
// are written only while request logging is on; error-log appends share one lock, while the last
// response goes through WriteUtf16File, which replaces a file whole. MaskTicketsInDocument finds
// the ticket elements of a body and hands their text to MaskTicket, which keeps a readable start
// and replaces the rest by a hash from Fingerprint.
std::mutex& ErrorLogLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// Mixes the low and then the high byte of each unit into a 32-bit hash that wraps on overflow; the
// fixed start value gives equal texts equal results in every run.
std::uint32_t Fingerprint(std::u16string_view text)
{
    std::uint32_t hash = 2166136261u;
    for (char16_t unit : text) {
        hash = (hash ^ static_cast<std::uint32_t>(unit & 0xFF)) * 16777619u;
        hash = (hash ^ static_cast<std::uint32_t>(unit >> 8)) * 16777619u;
    }
    return hash;
}

}  // namespace

void AppendToErrorLog(std::string_view text)
{
    if (!IsRequestLoggingEnabled()) {
        return;
    }
    std::lock_guard lock(ErrorLogLock());
    // Declared after the lock, so the file is flushed and closed before the lock is released.
    std::ofstream file(platform::ProgramFolder() + "/ErrorLog.txt", std::ios::binary | std::ios::app);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void SaveLastResponse(std::string_view utf8)
{
    if (!IsRequestLoggingEnabled()) {
        return;
    }
    WriteUtf16File(platform::ProgramFolder() + "/LastResponse.xml", platform::MultiByteToWide(platform::CP_UTF8, utf8));
}

bool WriteUtf16File(const std::string& path, std::u16string_view text)
{
    std::error_code error;
    std::filesystem::path target(path);
    std::filesystem::create_directories(target.parent_path(), error);
    std::filesystem::path temporary = target;
    // The temporary file lies in the target's folder, so the rename stays within it; until then an
    // old target is untouched.
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        std::string bytes = "\xFF\xFE";
        bytes.reserve(2 + text.size() * 2);
        for (char16_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.flush();
        if (!file) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, target, error);
    return !error;
}

std::string MakeUniqueTempFileName(const std::string& pattern)
{
    std::size_t marker = pattern.find("%d");
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(pattern).parent_path(), error);
    // Without a marker the pattern is returned as it is, even if that file exists.
    if (marker == std::string::npos) {
        return pattern;
    }
    static std::mutex randomLock;
    static std::minstd_rand random(std::random_device{}());
    for (int attempt = 0; attempt < 100000; ++attempt) {
        int number;
        {
            std::lock_guard lock(randomLock);
            number = static_cast<int>(random() % 32768);
        }
        std::string name = pattern.substr(0, marker) + std::to_string(number) + pattern.substr(marker + 2);
        if (!std::filesystem::exists(name, error)) {
            return name;
        }
    }
    // After 100000 taken names the marker is simply dropped.
    return pattern.substr(0, marker) + pattern.substr(marker + 2);
}

std::string FormatTimestamp(bool tab)
{
    return foundation::FormatTimestamp(tab);
}

std::u16string MaskTicket(std::u16string_view ticket)
{
    if (ticket.empty()) {
        return {};
    }
    std::size_t bracket = ticket.find(u']');
    // A ticket without a bracket keeps its first two characters, or its only one: "abcdef" becomes
    // "ab#" and eight hex digits computed from "cdef".
    std::size_t kept = bracket != std::u16string_view::npos ? bracket + 1 : std::min<std::size_t>(2, ticket.size());
    char hex[16];
    std::snprintf(hex, sizeof hex, "#%08x", static_cast<unsigned>(Fingerprint(ticket.substr(kept))));
    std::u16string masked(ticket.substr(0, kept));
    for (const char* c = hex; *c != '\0'; ++c) {
        masked += static_cast<char16_t>(*c);
    }
    return masked;
}

std::u16string MaskTicketsInDocument(std::u16string_view body)
{
    std::u16string result;
    std::size_t position = 0;
    for (;;) {
        // "<t:TicketValue" and "<TicketValue" both end in "TicketValue"; the element's text is masked.
        std::size_t name = body.find(u"TicketValue", position);
        if (name == std::u16string_view::npos) {
            break;
        }
        bool opening = (name >= 1 && body[name - 1] == u'<') || (name >= 3 && body.substr(name - 3, 3) == u"<t:");
        std::size_t close = body.find(u'>', name);
        // Closing tags, self-closed elements and other uses of the name are copied unchanged up to
        // the end of the name, which is 11 characters long.
        if (!opening || close == std::u16string_view::npos || body[close - 1] == u'/') {
            result += body.substr(position, name + 11 - position);
            position = name + 11;
            continue;
        }
        std::size_t end = body.find(u'<', close + 1);
        // Text that no further tag ends is masked up to the end of the body.
        if (end == std::u16string_view::npos) {
            end = body.size();
        }
        result += body.substr(position, close + 1 - position);
        result += MaskTicket(body.substr(close + 1, end - close - 1));
        position = end;
    }
    result += body.substr(position);
    return result;
}

}  // namespace server
