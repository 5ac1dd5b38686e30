// A fresh temporary folder for each file test, known as a system path and in the "\" form.
#pragma once

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace foundation {

// A fresh folder for each test, in "\" form, removed after it.
class FileUtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "wm-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        folder_ = platform::FromSystemPath(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path root_;
    std::string folder_;
};

}  // namespace foundation
