// Language display names, pair keys and names, configuration names and subject codes.
#include "foundation/LanguageNames.h"

#include "foundation/UiLanguage.h"

#include <gtest/gtest.h>

namespace foundation {
namespace {

// Codes are looked up exactly, case included: "de" finds a name, while "DE", "xx" and the empty
// code come back as they were given. UI languages 5 and 16 give the same English "German" as 4.
TEST(LanguageNames, DisplayNameByUiLanguage)
{
    struct Case {
        int ui;
        std::u16string_view code;
        std::u16string_view expected;
    };
    // The expected texts copy the table letter for letter, odd spellings included, so a name
    // changed in the table has to change here as well.
    const Case cases[] = {
        {7, u"de", u"Deutsch"}, {4, u"de", u"German"}, {5, u"de", u"German"}, {16, u"de", u"German"},
        {4, u"xx", u"xx"}, {7, u"DE", u"DE"}, {4, u"", u""},
        // Names that exist in every UI language.
        {4, u"ro", u"Romanian"}, {2, u"ro", u"Romanian"}, {17, u"hr", u"Croation"}, {6, u"ht", u"Haitian Creole"},
        // Each column, with the table's own spellings.
        {2, u"zh_s", u"中文(简体)"}, {3, u"zh", u"Chineese"}, {3, u"zh_t", u"Chinese (Traditioneel)"},
        {6, u"zh_s", u"Chinois {Simplifié}"}, {7, u"ps", u"Pashto (Afghanisch)"}, {10, u"nl", u"Olandese"},
        {15, u"tl", u"Arquivo Tag"}, {17, u"es", u"Español"}, {3, u"uk", u"Oekraiens"}, {2, u"ur", u"Urdu"},
        {2, u"id", u"印度尼西亚语"}, {15, u"fa", u"Pérsico"},
    };
    for (const Case& c : cases) {
        // Constructed inside the loop body, so each override is destroyed before the next case
        // makes its own.
        ScopedUiLanguageOverride ui(c.ui);
        EXPECT_EQ(LanguageDisplayName(c.code), c.expected) << c.ui;
    }
}

TEST(LanguageNames, PairDisplayNameByUiLanguage)
{
    struct Case {
        int ui;
        std::u16string_view expected;
    };
    // The joining text depends on the UI language as well as the two names. Language 3 puts "to"
    // between Dutch names, language 2 joins without blanks, and 12 gives the same text as English.
    const Case cases[] = {
        {4, u"English to French"},       {7, u"Englisch nach Französisch"}, {10, u"Da Inglese a Francese"},
        {3, u"Engels to Frans"},         {2, u"英语到法语"},                 {6, u"Anglais à Français"},
        {15, u"Inglês para Francês"},    {17, u"Inglés a Francés"},         {12, u"English to French"},
    };
    for (const Case& c : cases) {
        ScopedUiLanguageOverride ui(c.ui);
        EXPECT_EQ(LanguagePairDisplayName(u"en", u"fr"), c.expected) << c.ui;
    }
    ScopedUiLanguageOverride ui(kUiEnglish);
    // Unknown codes stand in for their own names. A source that looks like a numbered placeholder
    // must also survive: replacing "<2>" again in text already inserted would give "xx to xx".
    EXPECT_EQ(LanguagePairDisplayName(u"<2>", u"xx"), u"<2> to xx");
    // The key is first split into its two codes, then each is named, so "en to de" becomes
    // "English to German". The next check does the same from a narrow key.
    EXPECT_EQ(LanguagePairKeyDisplayName(u"en to de"), u"English to German");
    EXPECT_EQ(LanguagePairKeyDisplayName(std::string_view("ja to zh_t")), u"Japanese to Chinese (Traditional)");
}

TEST(LanguageNames, PairKeys)
{
    EXPECT_EQ(MakeLanguagePairKey("en", "de"), "en to de");
    EXPECT_EQ(MakeLanguagePairKey(u"zh_s", u"en"), u"zh_s to en");
    // Codes from a request may be of any length.
    const std::string longCode(5000, 'x');
    EXPECT_EQ(MakeLanguagePairKey(longCode, "en"), longCode + " to en");
    // 600 characters of source, 4 for " to " and 2 for "en" make 606, so nothing is cut off at a
    // fixed size.
    EXPECT_EQ(MakeLanguagePairKey(std::u16string(600, u'y'), u"en").size(), 606u);

    struct Case {
        std::string_view key;
        std::string source;
        std::string target;
    };
    // The results fit a source that ends at the first blank and a target that starts after the
    // last one. The word between them is not checked, so "a b" splits too, and "en to " gives a
    // target that is set to empty rather than left alone.
    const Case cases[] = {
        {"en to de", "en", "de"},
        {"en  to  de", "en", "de"},
        {"a b", "a", "b"},
        {"en to ", "en", ""},
        // No blank: both outputs keep what they held.
        {"ende", "keep", "keep"},
    };
    for (const Case& c : cases) {
        // A starting text other than empty tells an output that was not touched from one that was
        // set to "".
        std::string source = "keep";
        std::string target = "keep";
        SplitLanguagePairKey(c.key, &source, &target);
        EXPECT_EQ(source, c.source) << c.key;
        EXPECT_EQ(target, c.target) << c.key;
    }
    std::u16string target;
    // Either output may be null when the caller wants one half only; the other is still filled.
    SplitLanguagePairKey(u"fr to it", nullptr, &target);
    EXPECT_EQ(target, u"it");
    std::u16string source;
    SplitLanguagePairKey(u"fr to it", &source, nullptr);
    EXPECT_EQ(source, u"fr");
}

TEST(LanguageNames, PairConfigName)
{
    // A bare "zh" on either side adds a script suffix, "_s" for true and "_t" for false. It
    // follows the whole pair, so with "zh" as the source it lands behind the target: "zh to en" +
    // "_t" + "_A". A code that already reads "zh_s" gets no second suffix.
    EXPECT_EQ(MakeLanguagePairConfigName(u"zh", u"en", false, u"A"), "zh to en_t_A");
    EXPECT_EQ(MakeLanguagePairConfigName(u"en", u"zh", true, u"Law"), "en to zh_s_Law");
    EXPECT_EQ(MakeLanguagePairConfigName(u"en", u"de", true, u"A"), "en to de_A");
    EXPECT_EQ(MakeLanguagePairConfigName(u"en", u"zh_s", true, u"de"), "en to zh_s_de");
    // An empty subject still leaves its separator at the end of the name.
    EXPECT_EQ(MakeLanguagePairConfigName(u"en", u"de", false, u""), "en to de_");
    // Narrow text is in the system code page, UTF-8 here.
    EXPECT_EQ(MakeLanguagePairConfigName(u"en", u"fr", false, u"Médical"), "en to fr_M\xC3\xA9" "dical");
}

TEST(LanguageNames, SubjectDomainCode)
{
    struct Case {
        std::u16string_view source;
        std::u16string_view target;
        std::u16string_view subject;
        std::u16string_view expected;
    };
    // The language pair picks the table, so "Electrical Engineering" is "elec" from Japanese to
    // English but "electron" from Chinese to Japanese. A subject without an entry for its pair
    // comes back in lower case, with "Ä" left as it is.
    const Case cases[] = {
        {u"ja", u"en", u"Medical", u"medical"},
        {u"ja", u"en", u"Military Affairs", u"defence"},
        {u"ja", u"en", u"Electrical Engineering", u"elec"},
        {u"en", u"ja", u"Medical", u"medical"},
        {u"en", u"zh", u"Automotive", u"car"},
        {u"zh", u"ja", u"Electrical Engineering", u"electron"},
        {u"en", u"de", u"Automotive", u"automotive"},
        // Japanese to English uses its own table only.
        {u"ja", u"en", u"Automotive", u"automotive"},
        // Exact, case-sensitive matches on whole codes and subjects.
        {u"en", u"zh_s", u"Automotive", u"automotive"},
        {u"en", u"zh", u"automotive", u"automotive"},
        {u"en", u"zh", u"Ä Management", u"Ä management"},
        {u"ru", u"ru", u"Oil/Gas", u"oil"},
        {u"ru", u"en", u"Oil/Gas", u"oil/gas"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubjectDomainCode(c.source, c.target, c.subject), c.expected);
    }
}

}  // namespace
}  // namespace foundation
