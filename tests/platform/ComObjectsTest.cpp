// Tests of the COM floor: GUID text, BSTRs, the reference hand-over, ProgID lookup and object creation.
#include "platform/ComObjects.h"
#include "tests/support/EngineRegistration.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::RegisterClass;
using testing_support::TemporaryRegistry;

namespace {

// Checks the COM layer from plain text conversions up to loading a server named in the registry. A
// counted test object reports its deletion through an int owned by the test, so the marshalling
// and factory tests can prove who holds a reference at which moment. The creation tests share a
// fixture that supplies a temporary registry and takes the in-process factory away afterwards.
// They work on one fixed class id, served either by a factory or by a registered path.
constexpr CLSID kClass{0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

// A counted object whose deletion the test can see.
class Counted final : public DispatchWithoutTypeInfo<IDispatch> {
public:
    explicit Counted(int& deleted) : deleted_(deleted) {}
    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
            // The caller receives its own reference here, so a successful query must be paired
            // with a Release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++references_; }
    std::uint32_t Release() override
    {
        // The count is copied first because references_ no longer exists once the object has
        // deleted itself.
        std::uint32_t left = --references_;
        if (left == 0) {
            ++deleted_;
            delete this;
        }
        return left;
    }
    std::uint32_t References() const { return references_; }

private:
    // Starts at 1, the reference of whoever calls new; that creator has to call Release as well.
    std::uint32_t references_ = 1;
    // Refers to a variable of the test, which must outlive the object because the last Release
    // writes to it.
    int& deleted_;
};

TEST(GuidText, RoundTripsAndRejectsMalformedText)
{
    EXPECT_EQ(GuidToString(kClass), "{12345678-9ABC-DEF0-0123-456789ABCDEF}");
    GUID read{};
    ASSERT_TRUE(GuidFromString("{12345678-9abc-def0-0123-456789abcdef}", read));
    EXPECT_EQ(read, kClass);

    // Rejected: braces missing, a dash moved, a non-hex digit, a short text.
    for (const char* bad : {"12345678-9ABC-DEF0-0123-456789ABCDEF", "{123456789-ABC-DEF0-0123-456789ABCDEF}",
                            "{12345678-9ABC-DEF0-0123-456789ABCDEG}", "{12345678}", ""}) {
        // The moved dash and the final G leave the text at the valid 38 characters, so a check of
        // the length alone would let both through.
        EXPECT_FALSE(GuidFromString(bad, read)) << bad;
    }
}

TEST(Bstr, NullReadsAsEmptyAndLengthCountsEmbeddedNuls)
{
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(BstrToText(nullptr), u"");
    SysFreeString(nullptr);

    const char16_t withNul[] = u"ab\0cd";
    // The length is given because a view built from the bare pointer would stop at the NUL and
    // hold 2 units instead of 5.
    Bstr text(std::u16string_view(withNul, 5));
    EXPECT_EQ(SysStringLen(text.Get()), 5u);
    EXPECT_EQ(BstrView(text.Get()).size(), 5u);
    EXPECT_EQ(text.Text(), u"ab");  // texts end at the first NUL
    // Index 5 is the terminator behind the 5 counted units; it is not part of the length.
    EXPECT_EQ(text.Get()[5], u'\0');

    Bstr empty(u"");
    // An empty string is still an allocated BSTR, distinct from the null one that merely reads as
    // empty.
    EXPECT_NE(empty.Get(), nullptr);
    EXPECT_EQ(empty.Text(), u"");
}

TEST(LocalServerPath, QuotesAndArgumentsAreStripped)
{
    struct Case {
        const char* commandLine;
        const char* path;
    };
    const Case cases[] = {
        {"/opt/engines/a.so", "/opt/engines/a.so"},
        {"\"/opt/engines/a.so\"", "/opt/engines/a.so"},
        // arguments after a quoted path are not part of the path
        {"\"/opt/my engines/a.so\" -Embedding", "/opt/my engines/a.so"},
        {"  /opt/engines/a.so  ", "/opt/engines/a.so"},
        // an unquoted path keeps its blanks
        {"/opt/my engines/a.so", "/opt/my engines/a.so"},
        {"\"/opt/unclosed.so", "/opt/unclosed.so"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The command line is streamed so that a failure names its row. An unclosed quote is
        // tolerated: the path then runs to the end of the text.
        EXPECT_EQ(LocalServerPathFromCommandLine(c.commandLine), c.path) << c.commandLine;
    }
}

TEST(Marshalling, HandsOverOneReferenceAndNullStreamFails)
{
    int deleted = 0;
    auto* object = new Counted(deleted);
    IStream* stream = nullptr;
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IDispatch, object, &stream), S_OK);
    // One reference belongs to the test and one to the stream, so the Release below takes the
    // count from 2 to 1.
    EXPECT_EQ(object->References(), 2u);
    object->Release();
    EXPECT_EQ(deleted, 0);  // the stream keeps it alive

    IDispatch* taken = nullptr;
    ASSERT_EQ(CoGetInterfaceAndReleaseStream(stream, IID_IDispatch, reinterpret_cast<void**>(&taken)), S_OK);
    EXPECT_EQ(taken, object);
    // Still 1: the stream's reference moved to taken without a new one being added, so a single
    // Release deletes the object.
    EXPECT_EQ(object->References(), 1u);
    taken->Release();
    EXPECT_EQ(deleted, 1);

    // A non-null start value, never dereferenced, proves that the failing call itself clears the
    // output.
    IDispatch* none = reinterpret_cast<IDispatch*>(0x1);
    EXPECT_EQ(CoGetInterfaceAndReleaseStream(nullptr, IID_IDispatch, reinterpret_cast<void**>(&none)),
              E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
}

class Creation : public testing::Test {
protected:
    // Factories are registered outside the fixture's own state, and one of them captures a local
    // of its test, so none may stay behind for the next test.
    void TearDown() override { UnregisterInProcessFactory(kClass); }

    TemporaryRegistry registry_;
};

TEST_F(Creation, ProgIdLookupReadsTheClassKey)
{
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"Test.Unknown", clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(u"", clsid), CO_E_CLASSSTRING);

    RegisterClass("Test.Known", kClass, "");
    ASSERT_EQ(CLSIDFromProgID(u"Test.Known", clsid), S_OK);
    EXPECT_EQ(clsid, kClass);
    // ProgIDs match without regard to case, as registry names do.
    ASSERT_EQ(CLSIDFromProgID(u"test.KNOWN", clsid), S_OK);

    testing_support::SetText(testing_support::CreateMachineKey("Software\\Classes\\Test.Broken\\CLSID"), "",
                             "not a guid");
    // The key exists but its default value is no GUID; the result is the same as for an unknown
    // ProgID.
    EXPECT_EQ(CLSIDFromProgID(u"Test.Broken", clsid), CO_E_CLASSSTRING);
}

TEST_F(Creation, InProcessFactoryIsAskedFirstAndItsFailureIsReported)
{
    int deleted = 0;
    RegisterInProcessFactory(kClass, [&](const IID& iid, void** object) {
        auto* made = new Counted(deleted);
        // The query raises the count from 1 to 2 and the Release below drops it to 1, the
        // caller's. Had the query failed, that Release would delete the object.
        HRESULT result = made->QueryInterface(iid, object);
        made->Release();
        return result;
    });
    IDispatch* object = nullptr;
    ASSERT_EQ(CoCreateInstance(kClass, nullptr, 0x17, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
    EXPECT_TRUE(LastCreationFailure().empty());
    object->Release();
    EXPECT_EQ(deleted, 1);

    // Registering the class again replaces the first factory, as the new result shows.
    RegisterInProcessFactory(kClass, [](const IID&, void**) { return E_OUTOFMEMORY; });
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, 0x17, IID_IDispatch, reinterpret_cast<void**>(&object)),
              E_OUTOFMEMORY);
    // object still held the address of the deleted instance, so null here shows that a failed
    // creation clears the output.
    EXPECT_EQ(object, nullptr);
    EXPECT_NE(LastCreationFailure().find(GuidToString(kClass)), std::string::npos);
}

TEST_F(Creation, RegistrationFaultsGiveTheirOwnResults)
{
    IDispatch* object = nullptr;
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, 0x17, IID_IDispatch, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);

    // Quotes and an argument surround the path, so it must be cut out of the command line before
    // the file is looked for.
    RegisterClass("Test.Missing", kClass, "\"" + registry_.Folder() + "/missing.so\" -Embedding");
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, 0x17, IID_IDispatch, reinterpret_cast<void**>(&object)),
              CO_E_SERVER_EXEC_FAILURE);
    EXPECT_NE(LastCreationFailure().find("missing.so"), std::string::npos);

    // A file that is no shared object.
    registry_.WriteFile(registry_.Folder() + "/plain.so", "not an ELF file");
    RegisterClass("Test.Plain", kClass, registry_.Folder() + "/plain.so");
    // This file exists, so the failure has to come from loading it and not from finding it.
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, 0x17, IID_IDispatch, reinterpret_cast<void**>(&object)),
              CO_E_SERVER_EXEC_FAILURE);
    EXPECT_EQ(object, nullptr);
}

}  // namespace
