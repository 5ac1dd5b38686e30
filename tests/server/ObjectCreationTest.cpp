// Tests of object creation by ProgID on creation threads: failures, slow factories, the sample engine.
#include "foundation/Exceptions.h"
#include "server/EngineErrorLog.h"
#include "server/ObjectCreation.h"
#include "tests/support/CountingFactory.h"
#include "tests/support/SampleEngine.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace server;
using namespace testing_support;

namespace {

// Checks how creation by ProgID reports success and failure. The fixture collects the lines sent
// to the engine error reporter, and the tests compare what the caller gets, an exception's result
// code, with what the log gets, the reason. Counting factories stand in for real classes, and the
// last test loads the sample engine.
constexpr CLSID kClass{0x0BADF00D, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

class ObjectCreation : public testing::Test {
protected:
    void SetUp() override
    {
        // The reporter captures this fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed.
        previous_ = SetEngineErrorReporter([this](const std::string& line) { logged_.push_back(line); });
    }
    void TearDown() override { SetEngineErrorReporter(previous_); }

    static HRESULT FailureOf(const std::u16string& progId, std::uint32_t slice = kObjectCreationWaitSlice)
    {
        try {
            CreateObjectFromProgID(progId, slice);
        } catch (const foundation::HResultException& failure) {
            return failure.Result();
        }
        // Reached when nothing was thrown; S_OK differs from the failure codes the tests expect,
        // so an unexpected success fails the comparison.
        return S_OK;
    }

    TemporaryRegistry registry_;
    EngineErrorReporter previous_;
    std::vector<std::string> logged_;
};

TEST_F(ObjectCreation, UnknownProgIdThrowsTheLookupResultWithoutCreating)
{
    CountingFactory factory("Test.Counted", kClass, "/bin/sh");
    EXPECT_EQ(FailureOf(u"Test.NotRegistered"), CO_E_CLASSSTRING);
    EXPECT_EQ(factory.created, 0);
    EXPECT_TRUE(logged_.empty());
}

TEST_F(ObjectCreation, FailedCreationReachesTheCallerAsInvalidArgAndTheLogWithItsReason)
{
    CountingFactory factory("Test.Counted", kClass, "/bin/sh");
    factory.failWith = E_OUTOFMEMORY;
    EXPECT_EQ(FailureOf(u"Test.Counted"), E_INVALIDARG);
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find(GuidToString(kClass)), std::string::npos) << logged_[0];
    EXPECT_NE(logged_[0].find("factory"), std::string::npos) << logged_[0];
    EXPECT_EQ(logged_[0].back(), '\n');

    // A class whose server file cannot be loaded.
    UnregisterInProcessFactory(kClass);
    RegisterClass("Test.NoFile", kClass, "\"" + registry_.Folder() + "/gone.so\" -Embedding");
    EXPECT_EQ(FailureOf(u"Test.NoFile"), E_INVALIDARG);
    ASSERT_EQ(logged_.size(), 2u);
    EXPECT_NE(logged_[1].find("gone.so"), std::string::npos) << logged_[1];
}

TEST_F(ObjectCreation, RunsOnAnotherThreadAndOutlastsShortWaitSlices)
{
    CountingFactory factory("Test.Counted", kClass, "/bin/sh");
    factory.delay = std::chrono::milliseconds(120);
    // The factory needs 120 ms while the slice is only 10, so the wait must go on after slices run
    // out.
    ComPtr<IDispatch> object = CreateObjectFromProgID(u"Test.Counted", 10);
    ASSERT_TRUE(object);
    EXPECT_NE(factory.LastThread(), std::this_thread::get_id());
    EXPECT_EQ(factory.alive, 1);
    object.Reset();
    EXPECT_EQ(factory.alive, 0);
}

TEST_F(ObjectCreation, CreatesTheSampleEngineFromItsSharedObject)
{
    RegisterSampleClasses();
    {
        // The inner scope releases the object before the check for leftovers below.
        ComPtr<IDispatch> object = CreateObjectFromProgID(u"Wendlemark.Sample.Mark");
        ASSERT_TRUE(object);
        EXPECT_TRUE(object.As<ITranslationEngine>(IID_ITranslationEngine));
        EXPECT_EQ(SampleLiveObjects(), 1);
    }
    ExpectNoSampleObjectsLeft();
}

}  // namespace
