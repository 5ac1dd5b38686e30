// Loaders of companion processes that client programs share: a companion is started when it does not run,
// shared when it does, its users are counted in a per-user registry value, and it is stopped when the last
// user lets go.
#pragma once

#include "platform/Processes.h"

#include <atomic>
#include <mutex>
#include <string>

namespace webaccess {

class ProccessLoader {
public:
    // An empty usage value name counts nothing; an empty companion name means no service.
    ProccessLoader(std::string usageValueName, std::string companionName);
    virtual ~ProccessLoader();
    ProccessLoader(const ProccessLoader&) = delete;
    ProccessLoader& operator=(const ProccessLoader&) = delete;

    virtual bool IsRunning() = 0;
    // The program to start (empty: nothing to start).
    virtual std::string GetExecutablePath();
    virtual bool UsesService();
    virtual std::string GetArguments();
    // Called first, under the loader lock, by CreateOrShareAppProcess.
    virtual void BeforeCreateOrShare() {}
    // Counts this program's use of a companion that runs.
    virtual void OnStarted();
    // Gives back this program's use; stops the companion when no use remains.
    virtual void Release();
    // Stops a service companion, or lets go of a process companion (which ends by itself or is asked to).
    virtual void Stop();

    // Makes sure the companion runs and this program's use is counted. Throws
    // foundation::SystemErrorException("CreateOrShareAppProcess", error) when the program cannot be started.
    void CreateOrShareAppProcess();

    bool Running() const { return running_; }
    bool StartedByThisLoader() const { return startedHere_; }
    bool Counted() const { return counted_; }
    int Attempts() const { return attempts_; }
    // The process id of a companion this loader started as a process; 0 otherwise.
    std::uint32_t ProcessId() const { return process_.dwProcessId; }

protected:
    std::string usageValueName_;
    std::atomic<bool> running_{false};
    bool startedHere_ = false;
    bool counted_ = false;
    int attempts_ = 0;
    std::string companionName_;
    platform::PROCESS_INFORMATION process_;
};

// Process companions are probed this often, with this pause after each negative answer but the last.
inline constexpr int kCompanionProbes = 20;
inline constexpr std::uint32_t kCompanionProbePauseMilliseconds = 250;

// The lock that serialises starting, counting and releasing of every loader in the process (re-entrant: a
// loader's OnStarted may start another step).
std::recursive_mutex& LoaderLock();

// Forgets that the limited-user message was shown in this process.
void ResetLimitedUserMessageForTesting();

}  // namespace webaccess
