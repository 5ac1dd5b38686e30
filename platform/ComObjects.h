// The COM floor: identifiers as text, apartments, class lookup by ProgID and object creation.
#pragma once

#include "platform/ComPtr.h"
#include "platform/EngineInterfaces.h"

#include <functional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::uint32_t COINIT_MULTITHREADED = 0x0;
inline constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;
inline constexpr std::uint32_t CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr std::uint32_t CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr std::uint32_t CLSCTX_REMOTE_SERVER = 0x10;

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, and its reading (either case, braces required).
std::string GuidToString(const GUID& guid);
bool GuidFromString(std::string_view text, GUID& guid);

// Apartments do not exist here: every thread may call every object.
HRESULT CoInitializeEx(void* reserved, std::uint32_t flags);
void CoUninitialize();

// Moving an interface to another thread is a hand-over of one reference held by the stream object.
class IStream : public IUnknown {
protected:
    ~IStream() = default;
};
HRESULT CoMarshalInterThreadInterfaceInStream(const IID& iid, IUnknown* object, IStream** stream);
// Releases the stream in every case; a null stream answers E_INVALIDARG.
HRESULT CoGetInterfaceAndReleaseStream(IStream* stream, const IID& iid, void** object);

// The class registered for a ProgID: the default value of HKEY_CLASSES_ROOT\<ProgID>\CLSID.
// CO_E_CLASSSTRING when the ProgID or its class text is missing or not a GUID.
HRESULT CLSIDFromProgID(std::u16string_view progId, CLSID& clsid);

// The path of a server's file from a "LocalServer32" command line: a quoted path loses its quotes and any
// arguments after them; an unquoted value is the path as it stands, surrounding blanks removed.
std::string LocalServerPathFromCommandLine(std::string_view commandLine);

// Creates an object: an in-process factory registered for the class is asked first; otherwise the shared
// object named by HKEY_CLASSES_ROOT\CLSID\<clsid>\LocalServer32 is opened (and kept open until exit) and its
// entry point asked for the class factory. On failure the reason is kept for LastCreationFailure.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, std::uint32_t context, const IID& iid,
                         void** object);

// Why the calling thread's last CoCreateInstance failed (empty after a success).
std::string LastCreationFailure();

// In-process factories (tests): asked with the interface wanted, they fill the object and answer an HRESULT.
using InProcessFactory = std::function<HRESULT(const IID& iid, void** object)>;
void RegisterInProcessFactory(const CLSID& clsid, InProcessFactory factory);
void UnregisterInProcessFactory(const CLSID& clsid);

// A symbol of an engine's shared object, opened as for creation; null when the file or symbol is missing.
void* FindEngineModuleSymbol(const std::string& path, const char* name);

}  // namespace platform
