// UI-language numbers, codes and lists, and the lookup of localised resources.
#include "foundation/UiLanguage.h"
#include "platform/EmbeddedResources.h"

#include <gtest/gtest.h>

namespace foundation {
namespace {

// Checks how languages are mapped between system identifiers, internal numbers and two-letter
// codes, and how a language picks a resource name. The mapping tests are plain tables without side
// effects. The resource test installs its own table for its scope and changes the process
// language, which it must put back. The last test covers overrides, which nest and leave the
// process language alone.
TEST(UiLanguage, FromPrimaryLanguage)
{
    struct Case {
        int primary;
        int expected;
    };
    // The sublanguage part is ignored: 0x0807 counts as 0x07 and gives German. Languages outside
    // the translated set, such as 0x11, fall back to English.
    const Case cases[] = {
        {0x04, kUiChinese}, {0x07, kUiGerman},  {0x0807, kUiGerman} /* German (Switzerland) */,
        {0x0A, kUiSpanish}, {0x0C, kUiFrench},  {0x10, kUiItalian},
        {0x13, kUiDutch},   {0x16, kUiPortuguese}, {0x09, kUiEnglish},
        {0x11, kUiEnglish} /* Japanese */, {0x19, kUiEnglish},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UiLanguageFromPrimaryLanguage(c.primary), c.expected) << std::hex << c.primary;
    }
}

TEST(UiLanguage, CodeOfNumber)
{
    struct Case {
        int number;
        const char* code;
    };
    // Numbers outside 1 to 21 give "en", and so do several inside the range, such as 5, 13 and 21.
    const Case cases[] = {
        {1, "ar"}, {2, "zh"}, {3, "nl"}, {4, "en"}, {5, "en"}, {6, "fr"},  {7, "de"},  {8, "he"},
        {9, "en"}, {10, "it"}, {11, "ja"}, {12, "ko"}, {13, "en"}, {14, "pl"}, {15, "pt"}, {16, "ru"},
        {17, "es"}, {18, "en"}, {19, "en"}, {20, "uk"}, {21, "en"}, {0, "en"}, {22, "en"}, {-3, "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UiLanguageCodeOf(c.number), c.code) << c.number;
    }
}

TEST(UiLanguage, NumberOfCode)
{
    struct Case {
        std::u16string code;
        int expected;
    };
    // The way back is not a mirror of the table above: "ur" gives 21 and "ps" gives 13, although
    // those numbers answer "en". A code must match as a whole, so "de_CH" gives 4 (English) and
    // not German.
    const Case cases[] = {
        {u"ur", 21}, {u"uk", 20}, {u"zh", 2}, {u"ar", 1}, {u"ps", 13}, {u"EN", 4}, {u"", 4},
        {u"de_CH", 4}, {u"d", 4}, {u"xx", 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageCodeToUiLanguage(c.code), c.expected);
    }
}

TEST(UiLanguage, CodeLists)
{
    std::vector<std::u16string> all = GetLanguageCodeList(true);
    std::vector<std::u16string> further = GetLanguageCodeList(false);
    ASSERT_EQ(all.size(), 53u);
    ASSERT_EQ(further.size(), 34u);
    EXPECT_EQ(all.front(), u"af");
    EXPECT_EQ(all.back(), u"uk");
    // Index 34 is the place right after as many entries as the shorter list has.
    EXPECT_EQ(all[34], u"en");
    EXPECT_EQ(further.back(), u"yi");
    EXPECT_TRUE(IsListedLanguageCode(u"sq", false));
    // English belongs to the full list only, so the flag decides the answer for the same code.
    EXPECT_FALSE(IsListedLanguageCode(u"en", false));
    EXPECT_TRUE(IsListedLanguageCode(u"en", true));
    EXPECT_FALSE(IsListedLanguageCode(u"ur", true));
}

TEST(UiLanguage, FindLocalizedResource)
{
    static const unsigned char bytes[] = {1};
    platform::ResourceTable table({{"DIALOG", "IDD_ALERT_de", bytes}, {"STRING", "HELLO_fr", bytes}});
    platform::ScopedResourceModule module(table);

    EXPECT_EQ(FindLocalizedResource("IDD_ALERT", "de", "DIALOG"), "IDD_ALERT_de");
    // The answer is put together from the caller's own spelling and not copied from the table
    // entry.
    EXPECT_EQ(FindLocalizedResource("idd_alert", "DE", "dialog"), "idd_alert_DE");  // lookup ignores case
    // Without a resource for the language the plain name comes back, so a caller gets a name in
    // either case.
    EXPECT_EQ(FindLocalizedResource("IDD_ALERT", "fr", "DIALOG"), "IDD_ALERT");
    EXPECT_EQ(FindLocalizedResource("HELLO", "fr", "DIALOG"), "HELLO");  // other type
    EXPECT_EQ(FindLocalizedResource("HELLO", "fr", "STRING"), "HELLO_fr");

    // The process language is shared by all tests in the program. The checks below do not stop the
    // test on failure, so the line that restores it is reached.
    int saved = ProcessUiLanguage();
    SetProcessUiLanguage(kUiGerman);
    EXPECT_EQ(LocalizedDialogName("IDD_ALERT"), "IDD_ALERT_de");
    SetProcessUiLanguage(kUiFrench);
    EXPECT_EQ(LocalizedDialogName("IDD_ALERT"), "IDD_ALERT");
    SetProcessUiLanguage(saved);
}

TEST(UiLanguage, OverrideIsScopedAndNests)
{
    int process = ProcessUiLanguage();
    {
        ScopedUiLanguageOverride outer(kUiGerman);
        EXPECT_EQ(CurrentUiLanguage(), kUiGerman);
        {
            ScopedUiLanguageOverride inner(kUiChinese);
            EXPECT_EQ(CurrentUiLanguage(), kUiChinese);
        }
        // The end of the inner scope brings back the outer override and not the process language.
        EXPECT_EQ(CurrentUiLanguage(), kUiGerman);
        EXPECT_EQ(ProcessUiLanguage(), process);
    }
    EXPECT_EQ(CurrentUiLanguage(), process);
}

}  // namespace
}  // namespace foundation
