// Starting, sharing, counting and releasing companions: the steps every loader shares.
#include "webaccess/ProcessLoader.h"

#include "foundation/Exceptions.h"
#include "foundation/RegistryPrefs.h"
#include "foundation/ServiceUtilities.h"
#include "platform/TickCount.h"
#include "webaccess/AlertDialog.h"
#include "webaccess/LoaderTexts.h"
#include "webaccess/OptionPrefs.h"

namespace webaccess {
namespace {

// Starts a companion or shares a running one, counts its users in a registry value, and stops it
// when the last use goes. CreateOrShareAppProcess sets running_ and then calls OnStarted, which
// adds a use; Release takes that use back and calls Stop at zero. Both work under one lock for the
// whole process, which does not reach other programs.
std::atomic<bool> limitedUserMessageShown{false};

void ShowLimitedUserMessageOnce()
{
    if (!limitedUserMessageShown.exchange(true)) {
        ShowAlertDialog(platform::kNoWindow, LimitedUserLocalServerText());
    }
}

}  // namespace

std::recursive_mutex& LoaderLock()
{
    // Built on first use, so loaders that are static objects elsewhere can already lock it.
    static std::recursive_mutex lock;
    return lock;
}

void ResetLimitedUserMessageForTesting() { limitedUserMessageShown = false; }

ProccessLoader::ProccessLoader(std::string usageValueName, std::string companionName)
    : usageValueName_(std::move(usageValueName)), companionName_(std::move(companionName))
{
}

ProccessLoader::~ProccessLoader() { platform::ReleaseProcessHandle(process_); }

std::string ProccessLoader::GetExecutablePath() { return {}; }
bool ProccessLoader::UsesService() { return false; }
std::string ProccessLoader::GetArguments() { return {}; }

void ProccessLoader::CreateOrShareAppProcess()
{
    if (running_) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(LoaderLock());
    BeforeCreateOrShare();
    if (UsesService()) {
        if (foundation::IsLimitedUser()) {
            running_ = IsRunning();
            if (!running_) {
                ShowLimitedUserMessageOnce();
                attempts_ = 1;
                return;
            }
        }
        if (!running_) {
            running_ = foundation::StartServiceAndWait(companionName_, startedHere_);
            if (!running_) {
                running_ = IsRunning();  // someone else may have started it meanwhile
            }
        }
        if (running_) {
            counted_ = true;
            attempts_ = 0;
        }
    } else {
        running_ = IsRunning();
        if (!running_) {
            ++attempts_;
            const std::string path = GetExecutablePath();
            if (!path.empty()) {
                // Only the first attempt starts the program. If it does not answer, attempts_
                // stays at 1, and a later call makes it 2 and just probes, so a slow program is
                // not launched twice.
                if (attempts_ < 2) {
                    platform::ReleaseProcessHandle(process_);
                    if (!foundation::StartProgram(path, GetArguments(), process_, startedHere_)) {
                        throw foundation::SystemErrorException("CreateOrShareAppProcess",
                                                               platform::GetLastProcessError());
                    }
                }
                // Twenty probes with 19 pauses of 250 ms wait up to 4750 ms plus the time of the
                // probes, with the loader lock held.
                for (int probe = 1; probe <= kCompanionProbes; ++probe) {
                    running_ = IsRunning();
                    if (running_) {
                        break;
                    }
                    if (probe < kCompanionProbes) {
                        platform::SleepMilliseconds(kCompanionProbePauseMilliseconds);
                    }
                }
            }
        }
    }
    if (running_) {
        OnStarted();
    }
}

void ProccessLoader::OnStarted()
{
    if (!usageValueName_.empty()) {
        QuorvantaOptionsPrefs prefs;
        const std::uint32_t users = prefs.ReadDword(usageValueName_, 1);
        // An own start writes 1 over any stale count. A shared companion has at least its starter
        // and this program, so a missing value or 0 gives 2, and 3 gives 4.
        prefs.SetDword(usageValueName_, startedHere_ ? 1u : std::max<std::uint32_t>(users + 1, 2));
    }
    counted_ = true;
    attempts_ = 0;
}

void ProccessLoader::Release()
{
    std::lock_guard<std::recursive_mutex> lock(LoaderLock());
    if (!counted_) {
        return;
    }
    // Cleared first, so a second Release takes no further use away.
    counted_ = false;
    if (usageValueName_.empty()) {
        Stop();
        return;
    }
    QuorvantaOptionsPrefs prefs;
    const std::uint32_t users = prefs.ReadDword(usageValueName_, 1);
    // A counter already at 0 (a decrement lost between programs) stays at 0 and still stops.
    const std::uint32_t left = users > 0 ? users - 1 : 0;
    prefs.SetDword(usageValueName_, left);
    if (left < 1) {
        Stop();
    }
}

void ProccessLoader::Stop()
{
    if (UsesService()) {
        foundation::StopService(companionName_);
    } else {
        // The program is not ended here; it is reaped once it ends, so it never lingers as a zombie.
        platform::ReleaseProcessHandle(process_);
    }
    running_ = false;
    attempts_ = 0;
    // Left set, it would make a later share look like an own start, and OnStarted would write 1
    // over the count of other programs.
    startedHere_ = false;
    counted_ = false;
}

}  // namespace webaccess
