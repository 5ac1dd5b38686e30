// The language pairs that the translation host serves: fetched on a worker, installed on the main thread,
// and turned into the filtered, sorted list that a client program shows.
#pragma once

#include "foundation/Thread.h"
#include "webaccess/AppIdler.h"

#include <memory>
#include <string>
#include <vector>

namespace webaccess {

// Main thread only, apart from the worker, which hands its result over through the AppIdler queue.
class ServerEngines {
public:
    static ServerEngines& Instance();

    // The host's installed pair keys; while none are known, starts a fetch unless one runs or the back-off
    // wait (2 s per attempt so far, at most 60 s) has not passed.
    const std::vector<std::string>& GetEngines();
    const std::vector<std::string>& GoogleLanguages() const { return googleLanguages_; }
    bool Fetching() const { return fetching_; }

    class GetEnginesThread : public foundation::Thread {
    public:
        GetEnginesThread() = default;
        ~GetEnginesThread() override = default;

    protected:
        void Run() override;
    };

    class SetServerEngines : public AppIdler::RunOnce {
    public:
        SetServerEngines(std::vector<std::string> pairs, std::vector<std::string> googleLanguages)
            : pairs_(std::move(pairs)), googleLanguages_(std::move(googleLanguages))
        {
        }
        void Run() override;

    private:
        std::vector<std::string> pairs_;
        std::vector<std::string> googleLanguages_;
    };

    // Back to the state at start-up, statics included (tests).
    static void ResetForTesting();

private:
    bool fetching_ = false;
    std::vector<std::string> pairs_;
    std::vector<std::string> googleLanguages_;
};

// A part of the user interface that shows the pair list.
class PairListListener {
public:
    virtual ~PairListListener() = default;
    // Receives the newly built list.
    virtual void RefreshPairList(const std::vector<std::string>& pairs) = 0;
    bool stale = false;
};
// Registered listeners are not owned; remove one before it goes away.
void AddPairListListener(PairListListener* listener);
void RemovePairListListener(PairListListener* listener);

// Marks every listener stale and asks for the engines again.
void ReloadServerEngines();
// Installed pairs plus the pairs of the included Google languages, filtered unless asked not to, sorted
// by display name.
std::vector<std::string> BuildLanguagePairList(bool unfiltered);
bool FilterLanguagePairs(const std::string& pairKey);
// "IncludedGoogleLanguages" of the machine's server key, or the seven built-in codes; read once.
std::vector<std::string> GetIncludedGoogleLanguages();
bool CompareLanguagePairNames(const std::string& a, const std::string& b);

}  // namespace webaccess
