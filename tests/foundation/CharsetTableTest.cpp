// Charset-name lookup, "charset=" declarations, language code pages and visual Hebrew.
#include "foundation/CharsetTable.h"

#include "platform/CodePages.h"

#include <gtest/gtest.h>

namespace foundation {
namespace {

// Pins the charset functions to tables of expected results, one group for each function, so a
// changed mapping shows up as a failed case. Loops stream the input into the message, which names
// the case that failed. The last group turns to the platform's converters and checks which code
// pages they know.
TEST(CharsetTable, LookupCharsetCodePage)
{
    // Adding or removing a table entry needs this count changed too.
    EXPECT_EQ(CharsetTableSize(), 259u);
    struct Case {
        const char* name;
        int expected;
    };
    // Near-identical names can differ in result: "iso_8859-8-I" gives 1255 but "iso-8859-8-i"
    // 38598, so spellings must not be merged. The empty name gives -1.
    const Case cases[] = {
        {"Shift_JIS", 932},   {"csISO2022jp", 50221}, {"x-euc-tw", -1},       {"us-ascii", 1252},
        {"ASCII", 1252},      {"iso-ir-6us", 20127},  {"iso-8859-1", 28591},  {"euc-kr", 949},
        {"cseuckr", 51949},   {"iso-2022-jp", 50220}, {"_iso-2022-jp$SIO", 50222}, {"dos-862", 862},
        {"iso-8859-9", 1254}, {"iso-8859-9 csISO", 28599}, {"gb18030", 54936}, {"GBK", 936},
        {"UTF-8", 65001},     {"utf-16", 1200},       {"UnicodeFFFE", 1201},  {"x-mac-cyrillic", 10007},
        {"koi8-r", 20866},    {"big5", 950},          {"windows-1251", 1251}, {"asmo 708", 708},
        {"iso_8859-8-I", 1255}, {"iso-8859-8-i", 38598}, {"x-ebcdic-TraditionalChinese", 50937}, {"", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookupCharsetCodePage(c.name), c.expected) << c.name;
    }
}

TEST(CharsetTable, CodePageFromCharsetDeclaration)
{
    struct Case {
        const char* text;
        int defaultCodePage;
        int expected;
        const char* declared;  // null: the declared name stays untouched
    };
    // A double quote before the name is skipped, and a quote, semicolon or tab ends it. A single
    // quote yields an empty name and the default. Declared UTF-16 gives 65001, not the lookup's
    // 1200, since a declaration readable as single bytes cannot stand in UTF-16 text.
    const Case cases[] = {
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=\"utf-8\">", 1252, 65001, "utf-8"},
        {"<meta content=\"text/html; charset=utf-8\">", 1252, 65001, "utf-8"},
        {"Content-Type: text/xml; CHARSET=UTF-16", 1252, 65001, "UTF-16"},
        {"charset=Shift_JIS;q=1", 1252, 932, "Shift_JIS"},
        {"charset='koi8-r'", 1252, 1252, ""},
        {"charset=x-unknown\tmore", 1252, 1252, "x-unknown"},
        {"charset=big5", -1, 950, "big5"},
        {"charset=", 936, 936, ""},
        {"text/html", 1252, 1252, nullptr},
    };
    for (const Case& c : cases) {
        // The marker tells a name never written (no "charset=" in the text) from one written as
        // empty ("charset=" with nothing behind it).
        std::string declared = "untouched";
        EXPECT_EQ(CodePageFromCharsetDeclaration(c.text, &declared, c.defaultCodePage), c.expected) << c.text;
        EXPECT_EQ(declared, c.declared != nullptr ? c.declared : "untouched") << c.text;
    }
    // A caller that needs only the code page may pass null for the name.
    EXPECT_EQ(CodePageFromCharsetDeclaration("charset=utf-8", nullptr, 1252), 65001);
}

TEST(CharsetTable, LanguageToCodePage)
{
    // For "zh" the second argument chooses: 0 gives 950, while 1 and -1 give 936.
    EXPECT_EQ(LanguageToCodePage("zh", 0), 950);
    EXPECT_EQ(LanguageToCodePage("zh", 1), 936);
    EXPECT_EQ(LanguageToCodePage("zh", -1), 936);
    EXPECT_EQ(LanguageToCodePage("ur", -1), 1252);
    EXPECT_EQ(LanguageToCodePage("ja", -1), 932);
    EXPECT_EQ(LanguageToCodePage("uk", -1), 1251);
    EXPECT_EQ(LanguageToCodePage("EN", -1), 1200);  // compared with case
    // An unknown language falls back to 1200, not to -1 as an unknown charset name does.
    EXPECT_EQ(LanguageToCodePage("xx", -1), 1200);
}

TEST(CharsetTable, IsVisualHebrewCharset)
{
    EXPECT_TRUE(IsVisualHebrewCharset(std::string("ISO-8859-8")));
    EXPECT_TRUE(IsVisualHebrewCharset(std::u16string(u"Visual")));
    // The "-i" suffix marks logical order, so a match on the prefix alone would be wrong.
    EXPECT_FALSE(IsVisualHebrewCharset(std::string("iso-8859-8-i")));
    EXPECT_FALSE(IsVisualHebrewCharset(std::string("")));
}

// The closing note lists the table's code pages that no converter knows; this keeps that list true.
TEST(CharsetTable, CodePagesWithoutConverter)
{
    const int unknown[] = {708,   10001, 10002, 10003, 10004, 10005, 10008, 10079, 1361,  20000, 20002,
                           20105, 20106, 20107, 20108, 20423, 20833, 20880, 20905, 29001, 50931};
    for (int codePage : unknown) {
        EXPECT_FALSE(platform::IsCodePageKnown(codePage)) << codePage;
    }
    // Known pages are checked as well, so that a function answering false to everything cannot
    // pass.
    const int known[] = {720, 10000, 10029, 20127, 20420, 21025, 28603, 50225, 50229, 51936, 52936, 57006};
    for (int codePage : known) {
        EXPECT_TRUE(platform::IsCodePageKnown(codePage)) << codePage;
    }
}

}  // namespace
}  // namespace foundation
