// errno values map to the Windows error numbers that messages show.
#include "platform/SystemErrors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace platform {
namespace {

// Feeds a table of errno values to WindowsErrorFromErrno and compares the numbers it returns. The
// second argument tells what was in the way, which matters for EEXIST: 80 for a file, 183 for a
// folder. Different errno values may share a number, as EACCES and EPERM both give 5.
TEST(SystemErrors, ErrnoToWindowsNumbers)
{
    struct Case {
        int errnoValue;
        ExistingTarget existing;
        int windows;
    };
    const Case cases[] = {
        {ENOENT, ExistingTarget::File, 2},   {ENOTDIR, ExistingTarget::File, 3},
        {EACCES, ExistingTarget::File, 5},   {EPERM, ExistingTarget::File, 5},
        {EBUSY, ExistingTarget::File, 32},   {EEXIST, ExistingTarget::File, 80},
        {EEXIST, ExistingTarget::Folder, 183}, {ENOSPC, ExistingTarget::File, 112},
        {EINVAL, ExistingTarget::File, 87},  {EDOM, ExistingTarget::File, EDOM} /* no counterpart: unchanged */,
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowsErrorFromErrno(c.errnoValue, c.existing), c.windows) << c.errnoValue;
    }
}

}  // namespace
}  // namespace platform
