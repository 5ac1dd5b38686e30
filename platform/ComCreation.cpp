// Class lookup by ProgID and object creation: in-process factories first, else the engine's shared object.
#include "platform/CodePages.h"
#include "platform/ComObjects.h"
#include "platform/Registry.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <utility>

namespace platform {

namespace {

// The text of a key's default value under HKEY_CLASSES_ROOT; empty when the key or value is missing.
std::string ReadClassesDefaultValue(const std::string& path)
{
    RegistryKey key;
    if (RegistryKey::Open(HKEY_CLASSES_ROOT, path, KEY_QUERY_VALUE, key) != 0) {
        return {};
    }
    RegistryValue value;
    // A value of a type other than text is treated like a missing one. REG_EXPAND_SZ is accepted,
    // but variables in it are not expanded here.
    if (key.QueryValue("", value) != 0 || (value.type != REG_SZ && value.type != REG_EXPAND_SZ)) {
        return {};
    }
    std::string text(value.data.begin(), value.data.end());
    // Registry text may carry its terminating NUL, which would otherwise end up inside the path or
    // GUID. Without a NUL the whole text is kept.
    return text.substr(0, text.find('\0'));
}

struct GuidLess {
    // Compares raw bytes, which gives the map a consistent order but not the order of the GUIDs'
    // printed form.
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

std::mutex& FactoriesLock()
{
    // Built at first use, so a factory can be registered even from another file's static
    // initialiser.
    static std::mutex lock;
    return lock;
}

// Callers must hold FactoriesLock for as long as they use the map or an iterator into it.
std::map<GUID, InProcessFactory, GuidLess>& Factories()
{
    static std::map<GUID, InProcessFactory, GuidLess> factories;
    return factories;
}

// Engines may call back after the call that created their object returned, so a module stays open
// until the process ends.
std::mutex& ModulesLock()
{
    static std::mutex lock;
    return lock;
}

void* OpenModule(const std::string& path, std::string& failure)
{
    // Held across both the search and dlopen, so two threads asking for the same path cannot both
    // load it. Failed loads are not recorded, and a later call tries again.
    std::lock_guard<std::mutex> guard(ModulesLock());
    static std::map<std::string, void*> modules;
    auto found = modules.find(path);
    if (found != modules.end()) {
        return found->second;
    }
    // RTLD_NOW makes unresolved symbols fail here, where the reason can be reported, not in the
    // middle of a later call. RTLD_LOCAL keeps one engine's symbols from serving another.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        failure = "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown reason");
        return nullptr;
    }
    modules.emplace(path, handle);
    return handle;
}

// One text per thread, so a failure on another thread cannot replace the reason before the caller
// reads it.
thread_local std::string lastFailure;

HRESULT Fail(HRESULT result, std::string reason)
{
    lastFailure = std::move(reason);
    return result;
}

}  // namespace

HRESULT CLSIDFromProgID(std::u16string_view progId, CLSID& clsid)
{
    clsid = CLSID{};
    std::string name = WideToMultiByte(SystemCodePage(), progId);
    // A backslash would lead the lookup into a deeper key than the ProgID's own. The name is also
    // empty when the conversion to the system code page fails.
    if (name.empty() || name.find('\\') != std::string::npos) {
        return CO_E_CLASSSTRING;
    }
    std::string text = ReadClassesDefaultValue(name + "\\CLSID");
    if (!GuidFromString(text, clsid)) {
        clsid = CLSID{};
        return CO_E_CLASSSTRING;
    }
    return S_OK;
}

std::string LocalServerPathFromCommandLine(std::string_view commandLine)
{
    const std::string_view blanks = " \t";
    std::size_t first = commandLine.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    commandLine.remove_prefix(first);
    if (commandLine.front() == '"') {
        // For "/a b/e.so" -x the closing quote is at 10, so the 9 characters from position 1 are
        // taken. Without a closing quote everything after the first one is the path.
        std::size_t closing = commandLine.find('"', 1);
        return std::string(commandLine.substr(1, closing == std::string_view::npos ? std::string_view::npos
                                                                                     : closing - 1));
    }
    return std::string(commandLine.substr(0, commandLine.find_last_not_of(blanks) + 1));
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, std::uint32_t, const IID& iid, void** object)
{
    lastFailure.clear();
    if (object == nullptr) {
        return Fail(E_POINTER, "no place for the object");
    }
    *object = nullptr;
    if (outer != nullptr) {
        return Fail(CLASS_E_NOAGGREGATION, "aggregation is not supported");
    }
    const std::string classText = GuidToString(clsid);

    // The factory is copied under the lock and called after it is freed. It may thus register
    // factories or create other objects without a deadlock, and unregistering it meanwhile does
    // not destroy the copy in use.
    InProcessFactory factory;
    {
        std::lock_guard<std::mutex> guard(FactoriesLock());
        auto found = Factories().find(clsid);
        if (found != Factories().end()) {
            factory = found->second;
        }
    }
    if (factory) {
        HRESULT result = factory(iid, object);
        if (Failed(result)) {
            *object = nullptr;
            return Fail(result, "the factory of class " + classText + " failed");
        }
        return result;
    }

    std::string commandLine = ReadClassesDefaultValue("CLSID\\" + classText + "\\LocalServer32");
    if (commandLine.empty()) {
        return Fail(REGDB_E_CLASSNOTREG, "class " + classText + " has no LocalServer32 registration");
    }
    std::string path = LocalServerPathFromCommandLine(commandLine);
    std::string failure;
    void* module = OpenModule(path, failure);
    if (module == nullptr) {
        return Fail(CO_E_SERVER_EXEC_FAILURE, failure);
    }
    auto entry = reinterpret_cast<EngineGetClassObjectFunction>(dlsym(module, kEngineEntryPointName));
    if (entry == nullptr) {
        return Fail(CO_E_SERVER_EXEC_FAILURE, path + " does not export " + kEngineEntryPointName);
    }
    IClassFactory* classFactory = nullptr;
    HRESULT result = entry(&clsid, &IID_IClassFactory, reinterpret_cast<void**>(&classFactory));
    // A success code with no class factory is also a failure; it is reported as E_UNEXPECTED,
    // since the result itself names no error.
    if (Failed(result) || classFactory == nullptr) {
        return Fail(Failed(result) ? result : E_UNEXPECTED, path + " does not serve class " + classText);
    }
    result = classFactory->CreateInstance(nullptr, iid, object);
    // The class factory is released whether or not creation succeeded; a created object has its
    // own reference.
    classFactory->Release();
    if (Failed(result)) {
        *object = nullptr;
        return Fail(result, path + " could not create an object of class " + classText);
    }
    return result;
}

std::string LastCreationFailure()
{
    return lastFailure;
}

void RegisterInProcessFactory(const CLSID& clsid, InProcessFactory factory)
{
    std::lock_guard<std::mutex> guard(FactoriesLock());
    // A second registration for the same class replaces the first.
    Factories()[clsid] = std::move(factory);
}

void UnregisterInProcessFactory(const CLSID& clsid)
{
    std::lock_guard<std::mutex> guard(FactoriesLock());
    Factories().erase(clsid);
}

void* FindEngineModuleSymbol(const std::string& path, const char* name)
{
    // The reason for a failed load is dropped here, so LastCreationFailure still tells of the last
    // CoCreateInstance.
    std::string failure;
    void* module = OpenModule(path, failure);
    return module == nullptr ? nullptr : dlsym(module, name);
}

}  // namespace platform
