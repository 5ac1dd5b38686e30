// Locale names to Windows primary languages.
#include "platform/UserLocale.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Checks how a locale name is reduced to a Windows primary language: the part before the
// underscore or dot decides, in either case, so "FR_fr" gives 0x0C. Empty, "C", "POSIX" and
// unknown names fall back to 0x09, English.
TEST(UserLocale, PrimaryLanguageFromLocaleName)
{
    struct Case {
        const char* name;
        int primary;
    };
    const Case cases[] = {
        {"de_CH.UTF-8", 0x07}, {"de", 0x07},     {"ja_JP.eucJP", 0x11}, {"zh_TW", 0x04},  {"pt_BR.UTF-8@euro", 0x16},
        {"FR_fr", 0x0C},       {"C", 0x09},      {"POSIX", 0x09},       {"", 0x09},        {"C.UTF-8", 0x09},
        {"xx_YY", 0x09},       {"nl_BE", 0x13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrimaryLanguageFromLocaleName(c.name), c.primary) << c.name;
    }
}

}  // namespace
}  // namespace platform
