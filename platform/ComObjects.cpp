// Identifiers as text, the apartment calls and the reference hand-over between threads.
#include "platform/ComObjects.h"

#include <atomic>
#include <cstdio>

namespace platform {

std::string GuidToString(const GUID& guid)
{
    // The text has 38 characters and a terminating NUL, 39 bytes in all.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads `digits` hex digits at `at`; false when any is not a hex digit.
bool ReadHex(std::string_view text, std::size_t at, int digits, std::uint32_t& value)
{
    // Does not check the length of the text; GuidFromString does so before the first call. Eight
    // digits just fill the 32 bits, and "1F" gives 1 * 16 + 15 = 31.
    value = 0;
    for (int i = 0; i < digits; ++i) {
        int digit = HexDigit(text[at + i]);
        if (digit < 0) {
            return false;
        }
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
}

}  // namespace

bool GuidFromString(std::string_view text, GUID& guid)
{
    // {8-4-4-4-12}
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-') {
        return false;
    }
    // Collected in a local value and copied out only at the end, so the caller's guid is unchanged
    // when a later digit is bad.
    GUID result{};
    std::uint32_t value = 0;
    if (!ReadHex(text, 1, 8, value)) {
        return false;
    }
    result.Data1 = value;
    if (!ReadHex(text, 10, 4, value)) {
        return false;
    }
    result.Data2 = static_cast<std::uint16_t>(value);
    if (!ReadHex(text, 15, 4, value)) {
        return false;
    }
    result.Data3 = static_cast<std::uint16_t>(value);
    // Two digits per byte; the step from 22 to 25 skips the dash at 24.
    const std::size_t bytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, bytePositions[i], 2, value)) {
            return false;
        }
        result.Data4[i] = static_cast<std::uint8_t>(value);
    }
    guid = result;
    return true;
}

HRESULT CoInitializeEx(void*, std::uint32_t)
{
    // No apartment state is kept, so calls need not be balanced with CoUninitialize.
    return S_OK;
}

void CoUninitialize() {}

namespace {

// Holds one reference of the marshalled object until the receiving thread takes it.
class HandOverStream final : public IStream {
public:
    // Takes over a reference that the caller already holds, without an AddRef; the destructor
    // gives it back.
    explicit HandOverStream(IUnknown* object) : object_(object) {}

    HRESULT QueryInterface(const IID& iid, void** out) override
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        // Answers to IUnknown only, not to the interfaces of the object it carries.
        if (iid == IID_IUnknown) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++references_; }
    std::uint32_t Release() override
    {
        // The count is atomic because the stream is made on one thread and released on another.
        // The decremented value is kept in a local, since no member may be read after the delete.
        std::uint32_t left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    IUnknown* Object() const { return object_; }

private:
    // Private, so the stream cannot live on the stack or be deleted from outside; it goes only
    // through Release.
    ~HandOverStream() { object_->Release(); }

    // Starts at 1, the reference that the creator hands to its caller.
    std::atomic<std::uint32_t> references_{1};
    IUnknown* object_;
};

}  // namespace

HRESULT CoMarshalInterThreadInterfaceInStream(const IID& iid, IUnknown* object, IStream** stream)
{
    if (stream == nullptr) {
        return E_INVALIDARG;
    }
    *stream = nullptr;
    if (object == nullptr) {
        return E_INVALIDARG;
    }
    IUnknown* held = nullptr;
    // The query both proves that the object has the interface and yields the reference that the
    // stream will hold. On failure no stream is made.
    HRESULT result = object->QueryInterface(iid, reinterpret_cast<void**>(&held));
    if (Failed(result)) {
        return result;
    }
    *stream = new HandOverStream(held);
    return S_OK;
}

HRESULT CoGetInterfaceAndReleaseStream(IStream* stream, const IID& iid, void** object)
{
    if (object == nullptr) {
        // Even with no place for the result the stream is consumed, so a caller must not release
        // it again after a failure.
        if (stream != nullptr) {
            stream->Release();
        }
        return E_INVALIDARG;
    }
    *object = nullptr;
    if (stream == nullptr) {
        return E_INVALIDARG;
    }
    // The cast relies on the stream coming from CoMarshalInterThreadInterfaceInStream; no other
    // kind of IStream may be passed.
    HRESULT result = static_cast<HandOverStream*>(stream)->Object()->QueryInterface(iid, object);
    // Must follow the query: the stream may hold the last reference to the object, and the query
    // has by now taken one for the caller.
    stream->Release();
    return result;
}

}  // namespace platform
