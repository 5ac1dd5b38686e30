// The public engine interfaces: GUIDs, IUnknown/IDispatch, BSTR text and the engine and callback classes.
//
// A translation engine is a shared object built against this header (and platform/HResult.h) alone; it links
// nothing of the server. The BSTR helpers are inline over malloc and free, so engine and server share one
// allocator whichever side frees a text.
#pragma once

#include "platform/HResult.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

// A class or interface identifier.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];

    friend bool operator==(const GUID& a, const GUID& b)
    {
        return std::memcmp(&a, &b, sizeof(GUID)) == 0;
    }
};
using IID = GUID;
using CLSID = GUID;

inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The type library's identifiers; engines and server are built against these values.
inline constexpr GUID LIBID_EngineTranslationServerLib{
    0x79BDEC1D, 0x7F50, 0x4D72, {0xA3, 0x7E, 0xD7, 0x75, 0x1B, 0x48, 0x01, 0x28}};
inline constexpr IID IID_IEngineServer{0x96B30CA8, 0xA13F, 0x4216, {0x82, 0x8B, 0x66, 0x97, 0x97, 0xB8, 0x53, 0xC5}};
inline constexpr IID IID_ITranslationSource{
    0x134DADF1, 0xFC44, 0x4CFE, {0x99, 0xB4, 0x5A, 0x4A, 0x3C, 0xCB, 0xD7, 0xC0}};
inline constexpr IID IID_ITranslationSink{0xA5027092, 0x6A0A, 0x4325, {0xB5, 0x29, 0x68, 0x8C, 0xE5, 0xB1, 0x7C, 0x5F}};
inline constexpr IID IID_IBrowseSink{0x793D6243, 0x5C32, 0x4F88, {0xBD, 0xF0, 0x78, 0x49, 0x07, 0x25, 0x67, 0xE8}};
inline constexpr IID IID_IQVSDictionaryBrowsing{
    0x1293D0F9, 0xAEA7, 0x47DC, {0xB2, 0x3D, 0x0D, 0x76, 0xE4, 0x83, 0x94, 0x21}};
inline constexpr CLSID CLSID_EngineServer{0x691ABFC1, 0x91C2, 0x479D, {0xAB, 0xB9, 0x96, 0x9A, 0xB4, 0x44, 0x2D, 0xEE}};
// The engines' own interface, outside the type library.
inline constexpr IID IID_ITranslationEngine{
    0x2A29F30E, 0x4A65, 0x46D5, {0xB5, 0x50, 0x53, 0x1A, 0xBB, 0x6C, 0x97, 0xE9}};

// ---------------------------------------------------------------------------------------------------------
// BSTR: UTF-16 text preceded by its length in bytes (32 bits) and followed by a NUL. A null BSTR reads as
// empty text.
using BSTR = char16_t*;

inline BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length)
{
    auto* block = static_cast<std::uint32_t*>(
        std::malloc(sizeof(std::uint32_t) + (static_cast<std::size_t>(length) + 1) * sizeof(char16_t)));
    if (block == nullptr) {
        return nullptr;
    }
    block[0] = length * static_cast<std::uint32_t>(sizeof(char16_t));
    auto* characters = reinterpret_cast<char16_t*>(block + 1);
    if (text != nullptr && length > 0) {
        std::memcpy(characters, text, length * sizeof(char16_t));
    } else if (length > 0) {
        std::memset(characters, 0, length * sizeof(char16_t));
    }
    characters[length] = u'\0';
    return characters;
}

inline BSTR SysAllocString(std::u16string_view text)
{
    return SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
}

inline void SysFreeString(BSTR text)
{
    if (text != nullptr) {
        std::free(reinterpret_cast<std::uint32_t*>(text) - 1);
    }
}

inline std::uint32_t SysStringLen(const char16_t* text)
{
    if (text == nullptr) {
        return 0;
    }
    return reinterpret_cast<const std::uint32_t*>(text)[-1] / static_cast<std::uint32_t>(sizeof(char16_t));
}

// The stored characters of a BSTR (embedded NULs included); null gives an empty view.
inline std::u16string_view BstrView(const char16_t* text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text, SysStringLen(text));
}

// The text of a BSTR up to its first NUL, as the engine calls hand texts over.
inline std::u16string BstrToText(const char16_t* text)
{
    std::u16string_view all = BstrView(text);
    return std::u16string(all.substr(0, all.find(u'\0')));
}

// Owns one BSTR and frees it when it goes.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::u16string_view text) : text_(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(text_); }
    Bstr(Bstr&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
    Bstr& operator=(Bstr&& other) noexcept
    {
        if (this != &other) {
            SysFreeString(text_);
            text_ = other.text_;
            other.text_ = nullptr;
        }
        return *this;
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR Get() const { return text_; }
    // The address to pass as an out parameter; frees what is held first.
    BSTR* Out()
    {
        SysFreeString(text_);
        text_ = nullptr;
        return &text_;
    }
    BSTR Detach()
    {
        BSTR text = text_;
        text_ = nullptr;
        return text;
    }
    std::u16string Text() const { return BstrToText(text_); }

private:
    BSTR text_ = nullptr;
};

// ---------------------------------------------------------------------------------------------------------
// The COM base interfaces. Interfaces are never deleted through their own type: the object's Release does it.

class IUnknown {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

// Dispatch calls are kept for the slot layout only: there is no binary type library here, so the type
// information, GetIDsOfNames and Invoke answer E_NOTIMPL.
class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t locale, void** typeInfo) = 0;
    virtual HRESULT GetIDsOfNames(const IID& iid, char16_t** names, std::uint32_t count, std::uint32_t locale,
                                  std::int32_t* dispatchIds) = 0;
    virtual HRESULT Invoke(std::int32_t dispatchId, const IID& iid, std::uint32_t locale, std::uint16_t flags,
                           void* parameters, void* result, void* exceptionInfo, std::uint32_t* argumentError) = 0;

protected:
    ~IDispatch() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
    virtual HRESULT LockServer(std::int32_t lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The four dispatch methods of an object without type information.
template <class Interface>
class DispatchWithoutTypeInfo : public Interface {
public:
    HRESULT GetTypeInfoCount(std::uint32_t* count) override
    {
        if (count != nullptr) {
            *count = 0;
        }
        return E_NOTIMPL;
    }
    HRESULT GetTypeInfo(std::uint32_t, std::uint32_t, void** typeInfo) override
    {
        if (typeInfo != nullptr) {
            *typeInfo = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(const IID&, char16_t**, std::uint32_t, std::uint32_t, std::int32_t*) override
    {
        return E_NOTIMPL;
    }
    HRESULT Invoke(std::int32_t, const IID&, std::uint32_t, std::uint16_t, void*, void*, void*,
                   std::uint32_t*) override
    {
        return E_NOTIMPL;
    }

protected:
    ~DispatchWithoutTypeInfo() = default;
};

// ---------------------------------------------------------------------------------------------------------
// The type library's interfaces. Slots follow the seven of IDispatch.

class IEngineServer : public IDispatch {
protected:
    ~IEngineServer() = default;
};

// Passed to provide the text to be translated.
class ITranslationSource : public IDispatch {
public:
    // The next chunk of source text; an empty text means "none yet, ask again"; an error means the end.
    virtual HRESULT ReadSentence(BSTR* data) = 0;

protected:
    ~ITranslationSource() = default;
};

// Passed as the place to write the translation.
class ITranslationSink : public IDispatch {
public:
    // An error answer asks the engine to abort the translation.
    virtual HRESULT WriteSentence(BSTR data) = 0;
    virtual HRESULT Done(std::int32_t terminatedNormally) = 0;

protected:
    ~ITranslationSink() = default;
};

// Passed as the place to write the results of dictionary browsing.
class IBrowseSink : public IDispatch {
public:
    virtual HRESULT WriteResults(BSTR data) = 0;
    virtual HRESULT Done(std::int32_t terminatedNormally) = 0;

protected:
    ~IBrowseSink() = default;
};

// Translation engine dictionary browsing object.
class IQVSDictionaryBrowsing : public IDispatch {
public:
    virtual HRESULT MetaData(BSTR curOptions, BSTR* features) = 0;                     // slot 7
    virtual HRESULT Browse(BSTR options, BSTR searchOptions, IDispatch* browseSink) = 0;  // slot 8
    virtual HRESULT FieldUINames(BSTR curOptions, BSTR* result) = 0;                    // slot 9
    virtual HRESULT DictionaryInfo(BSTR curOptions, BSTR* result) = 0;                  // slot 10
    virtual HRESULT UpdateEntry(BSTR options, BSTR oldEntryInfo, BSTR newEntryInfo, BSTR* result) = 0;
    virtual HRESULT CreateDictionary(BSTR options, BSTR dictionaryName) = 0;            // slot 12
    virtual HRESULT DeleteDictionary(BSTR options, BSTR dictionaryName) = 0;            // slot 13
    virtual HRESULT PrivateCommand(BSTR options, BSTR commandInfo, BSTR* result) = 0;   // slot 14

protected:
    ~IQVSDictionaryBrowsing() = default;
};

// The engine itself. Every text is an option list holding at least "SourceLanguage",
// "TranslationLanguage", "UILanguage" and "CorrespondingWord".
class ITranslationEngine : public IDispatch {
public:
    virtual HRESULT GetFeatures(BSTR options, BSTR* features) = 0;                                  // slot 7
    virtual HRESULT Translate(BSTR options, ITranslationSource* source, ITranslationSink* sink) = 0;  // slot 8
    // Slot 9 is reserved and never called.
    virtual HRESULT Reserved() = 0;
    virtual HRESULT GetAlternatives(BSTR options, BSTR request, BSTR* result) = 0;                  // slot 10
    virtual HRESULT SetUserChoice(BSTR options, BSTR alternatives, BSTR choice, BSTR* result) = 0;  // slot 11
    virtual HRESULT ScanSentences(BSTR options, ITranslationSource* source, ITranslationSink* sink) = 0;

protected:
    ~ITranslationEngine() = default;
};

// ---------------------------------------------------------------------------------------------------------
// The one function an engine's shared object exports: it hands out the class factory of a class it serves
// (CLASS_E_CLASSNOTAVAILABLE for any other class).
// Declared by the engine as: extern "C" platform::HRESULT WendlemarkGetClassObject(const platform::CLSID*,
// const platform::IID*, void**).
inline constexpr const char* kEngineEntryPointName = "WendlemarkGetClassObject";
extern "C" {
using EngineGetClassObjectFunction = HRESULT (*)(const CLSID* clsid, const IID* iid, void** factory);
}

}  // namespace platform
