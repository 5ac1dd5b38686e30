// Per-thread UI-language overrides: threads format the same exception in their own languages at once.
#include "foundation/Exceptions.h"
#include "foundation/UiLanguage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace foundation {
namespace {

// Two threads format one shared exception under different language overrides while a third,
// without an override, checks that it still sees the process language. A common flag releases them
// together, and mismatches are added to one atomic counter that is read after the joins.
TEST(UiLanguageConcurrency, OverridesStayOnTheirThreads)
{
    const int process = ProcessUiLanguage();
    const HResultException failure(platform::E_FAIL);
    std::atomic<bool> go{false};
    std::atomic<int> wrong{0};

    auto formatIn = [&](int language, const std::string& expected) {
        while (!go) {
            std::this_thread::yield();
        }
        ScopedUiLanguageOverride scoped(language);
        for (int i = 0; i < 2000; ++i) {
            if (failure.GetMessage() != expected) {
                ++wrong;
            }
        }
    };
    // Both texts show the same code: German as the signed number -2147467259, Chinese as its
    // hexadecimal form 80004005.
    std::thread german(formatIn, kUiGerman, "Systemfehler, hresult = -2147467259.");
    std::thread chinese(formatIn, kUiChinese, "系统错误, hresult = 80004005.");
    std::thread reader([&] {
        while (!go) {
            std::this_thread::yield();
        }
        for (int i = 0; i < 2000; ++i) {
            if (ProcessUiLanguage() != process || CurrentUiLanguage() != process) {
                ++wrong;
            }
        }
    });
    go = true;
    german.join();
    chinese.join();
    reader.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace foundation
