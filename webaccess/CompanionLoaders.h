// The two companions of client programs: the local translation server (a service or a plain process) and
// the outside dictionary program; and the entry the engine lists use to start or share the local server.
#pragma once

#include "foundation/RegistryPrefs.h"
#include "platform/TopLevelWindows.h"
#include "webaccess/HGXOptions.h"
#include "webaccess/ProcessLoader.h"

#include <functional>
#include <string>

namespace webaccess {

// The server's executable under HKEY_CLASSES_ROOT "AppID" (its registration).
inline constexpr const char* kServerExecutableName = "Quorvanta Wendlemark Server.exe";
// The program in the program folder that stands for the server when it is not registered.
inline constexpr const char* kServerProgramFileName = "wendlemark-server";
inline constexpr const char* kLocalServiceUsageValue = "LocalServiceUsage";
inline constexpr const char* kUseServicesValue = "UseServices";

class LoadEngineServerIfNeeded : public ProccessLoader {
public:
    LoadEngineServerIfNeeded();
    ~LoadEngineServerIfNeeded() override;

    // The local server answers its status page.
    bool IsRunning() override;
    // The registered server executable; else kServerProgramFileName in the program folder when it is there;
    // else empty.
    std::string GetExecutablePath() override;
    // "UseServices" of the options preferences, read once; written as true when absent.
    bool UsesService() override;
    void OnStarted() override;
    void Release() override;
    // Asks the local server to quit ("Quit.htm"), then the base stop.
    void Stop() override;

private:
    OptionsUse optionsUse_;
    int usesService_ = -1;
};

class LexibaseDictionaryLoader : public ProccessLoader {
public:
    LexibaseDictionaryLoader();
    ~LexibaseDictionaryLoader() override;

    // A top-level window with a system menu of a process started from "Lexibase.exe".
    bool IsRunning() override;
    // "Lexibase.exe" in the configured "LexibasePath" folder; empty while no folder is configured.
    std::string GetExecutablePath() override;
    // Sends WM_CLOSE to the program's window, then the base stop.
    void Stop() override;

    platform::HWND Window() const { return window_; }

private:
    platform::HWND window_ = 0;
};

inline constexpr const char* kLexibaseExecutableName = "LEXIBASE.EXE";
inline constexpr const char* kLexibaseProgramFile = "Lexibase.exe";
inline constexpr const char* kLexibasePathValue = "LexibasePath";

// "Software\<company key>\Configuration\Lexibase" of the machine with its per-user copy.
class LexibasePrefs : public foundation::ConfigPrefs {
public:
    LexibasePrefs();
};

// The process's loaders, made on first use and released at exit (the dictionary loader first).
LoadEngineServerIfNeeded& LocalServerLoader();
LexibaseDictionaryLoader& DictionaryLoader();

// Starts or shares the local server through its loader and answers whether it runs; StartLocalServerIfNeeded
// (LocalServerStart.h) calls it for a local installation.
bool StartLocalServerWithLoader();

// What runs when the local server has been found started: the engine lists install their reload here.
// Returns the previous one.
using ServerEnginesReload = std::function<void()>;
ServerEnginesReload SetServerEnginesReload(ServerEnginesReload reload);

}  // namespace webaccess
