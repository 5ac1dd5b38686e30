// The owner-window stack: order of entries, the same window twice, and the empty stack.
#include "webaccess/ModalWindowOwner.h"

#include <gtest/gtest.h>

#include <optional>

namespace webaccess {
namespace {

// Checks a stack that is reached through static calls and therefore shared by the tests of the
// process. Each ModalWindowOwner puts its window on the stack for its lifetime, and scopes and
// optionals decide when that ends. TestWindow supplies a window with a chosen handle, so the
// expected top can be told by number. Every test must let its owners go, or the empty-stack checks
// would fail.
struct TestWindow : platform::Window {
    explicit TestWindow(platform::WindowHandle handle) : handle_(handle) {}
    platform::WindowHandle Handle() const override { return handle_; }
    platform::WindowHandle handle_;
};

TEST(ModalWindowOwner, EmptyStackHasNoTopWindow)
{
    EXPECT_EQ(ModalWindowOwner::GetTop(), nullptr);
    EXPECT_EQ(ModalWindowOwner::GetTopWindow(), platform::kNoWindow);
}

TEST(ModalWindowOwner, LatestLivingOwnerIsOnTop)
{
    TestWindow main(10);
    TestWindow dialog(20);
    ModalWindowOwner first(&main);
    EXPECT_EQ(ModalWindowOwner::GetTopWindow(), 10u);
    {
        ModalWindowOwner second(&dialog);
        EXPECT_EQ(ModalWindowOwner::GetTop(), &dialog);
        EXPECT_EQ(ModalWindowOwner::GetTopWindow(), 20u);
    }
    EXPECT_EQ(ModalWindowOwner::GetTopWindow(), 10u);
}

TEST(ModalWindowOwner, SameWindowTwiceStaysOnTopUntilBothAreGone)
{
    TestWindow main(10);
    TestWindow shared(30);
    // The second round is the telling one: if the newer owner took away its own entry, "between"
    // (10) would come to the top instead of 30.
    for (bool olderFirst : {true, false}) {
        SCOPED_TRACE(olderFirst ? "older owner ends first" : "newer owner ends first");
        ModalWindowOwner bottom(&main);
        // Optionals let the two owners end in either order, which plain scopes could not do.
        std::optional<ModalWindowOwner> older(&shared);
        ModalWindowOwner between(&main);
        std::optional<ModalWindowOwner> newer(&shared);
        EXPECT_EQ(ModalWindowOwner::GetTopWindow(), 30u);
        // Either owner removes the oldest entry of the window, so one entry stays on top above "between".
        (olderFirst ? older : newer).reset();
        EXPECT_EQ(ModalWindowOwner::GetTopWindow(), 30u);
        (olderFirst ? newer : older).reset();
        EXPECT_EQ(ModalWindowOwner::GetTopWindow(), 10u);
    }
    EXPECT_EQ(ModalWindowOwner::GetTop(), nullptr);
}

}  // namespace
}  // namespace webaccess
