// Text-log appends with per-file locks, the last-response file and the rotation into "Logs".
#include "server/TextLogs.h"

#include "server/EngineErrorLog.h"
#include "server/ServerSettings.h"
#include "foundation/CodePageConversion.h"
#include "foundation/FileUtilities.h"
#include "foundation/PathUtilities.h"
#include "foundation/Synchronisation.h"
#include "platform/Files.h"
#include "platform/Registry.h"

#include <map>
#include <memory>
#include <mutex>

namespace server {
namespace {

// One lock per log name, made on first use and kept for the life of the process.
foundation::CriticalSection& LogLock(std::string_view name)
{
    static std::mutex tableLock;
    static auto* locks = new std::map<std::string, std::unique_ptr<foundation::CriticalSection>, std::less<>>;
    std::lock_guard guard(tableLock);
    auto found = locks->find(name);
    if (found == locks->end()) {
        found = locks->emplace(std::string(name), std::make_unique<foundation::CriticalSection>()).first;
    }
    return *found->second;
}

std::string WithCrLf(std::string_view text)
{
    std::string stored;
    stored.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\n') {
            stored += '\r';
        }
        stored += c;
    }
    return stored;
}

}  // namespace

std::string ProgramFilePath(std::string_view name) { return foundation::GetModuleFolder() + std::string(name); }

void AppendToLogFile(std::string_view name, std::string_view text)
{
    std::string path = ProgramFilePath(name);
    std::string bytes = WithCrLf(text);
    foundation::CriticalSectionLock lock(&LogLock(name));
    (void)platform::AppendToFile(path, bytes);
}

void AppendToErrorLog(std::string_view text)
{
    if (IsRequestLoggingEnabled()) {
        AppendToLogFile(kErrorLogName, text);
    }
}

void SaveLastResponse(std::string_view utf8)
{
    try {
        if (!IsRequestLoggingEnabled()) {
            return;
        }
        std::u16string text = foundation::BytesToWide(utf8, foundation::kCodePageUtf8, false);
        foundation::WriteTextFile(ProgramFilePath(kLastResponseName), text, foundation::kCodePageUtf16Le, true);
    } catch (...) {
        // The answer has gone out; a copy that cannot be kept is no failure.
    }
}

void RotateLog(std::string_view name, std::string_view pattern)
{
    foundation::CriticalSectionLock lock(&LogLock(name));
    // The numbered name is created empty (exclusively) and then given the log's bytes.
    std::string target = foundation::MakeUniqueTempFileName(ProgramFilePath(pattern));
    if (target.empty()) {
        return;
    }
    std::string source = ProgramFilePath(name);
    std::string bytes;
    if (platform::ReadWholeFile(source, bytes) == platform::NO_ERROR &&
        platform::WriteWholeFile(target, bytes) == platform::NO_ERROR) {
        platform::DeleteFileQuietly(source);
        return;
    }
    platform::DeleteFileQuietly(target);
}

void RotateErrorLog() { RotateLog(kErrorLogName, "\\Logs\\ErrorLog%d.txt"); }

void RotateRequestLogs()
{
    RotateLog(kTranslationLogName, "\\Logs\\TranslationLog%d.txt");
    RotateLog(kBrowsingLogName, "\\Logs\\BrowsingLog%d.txt");
}

void InstallErrorLogReporters()
{
    // A damaged settings file is reported whatever the logging switch says, as the registry always did.
    platform::SetRegistryErrorReporter([](std::string_view line) {
        AppendToLogFile(kErrorLogName, std::string(line) + "\n");
    });
    SetEngineErrorReporter([](const std::string& line) { AppendToErrorLog(line); });
}

}  // namespace server
