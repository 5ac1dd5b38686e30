// Unique temporary names made by several threads at once.
#include "foundation/FileUtilities.h"

#include "platform/Files.h"
#include "tests/foundation/TempFolderFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

namespace foundation {
namespace {

namespace fs = std::filesystem;

TEST_F(FileUtilitiesTest, MakeUniqueTempFileNameCreatesEachNameOnce)
{
    // A "%" in the folder is no conversion; only the last "%d" takes the number.
    const std::string pattern = folder_ + "\\100%done\\Logs\\ErrorLog%d.txt";
    std::vector<std::string> names(64);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = t; i < names.size(); i += 4) {
                names[i] = MakeUniqueTempFileName(pattern);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::set<std::string> distinct;
    for (const std::string& name : names) {
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(name.starts_with(folder_ + "\\100%done\\Logs\\ErrorLog")) << name;
        EXPECT_TRUE(fs::exists(platform::ToSystemPath(name))) << name;
        distinct.insert(name);
    }
    EXPECT_EQ(distinct.size(), names.size());
}

}  // namespace
}  // namespace foundation
