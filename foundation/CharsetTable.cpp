// The charset-name table, "charset=" declarations, language code pages and the visual-Hebrew names.
#include "foundation/CharsetTable.h"

#include "foundation/CodePageConversion.h"
#include "foundation/StringUtilities.h"

#include <map>
#include <utility>

namespace foundation {
namespace {

// Charset names and their code pages, in the order they are inserted; when two names meet as one key the
// first stays. Several values differ from other lists on purpose (the US-ASCII names give 1252,
// "iso-8859-1" 28591, "euc-kr" 949, "iso-2022-jp" 50220, "dos-862" 862, "iso-8859-9" 1254).
constexpr std::pair<const char*, int> kCharsetNames[] = {
    {"asmo 708", 708},
    {"dos-720", 720},
    {"iso-8859-6", 28596},
    {"arabic", 28596},
    {"csisolatinarabic", 28596},
    {"ecma-114", 28596},
    {"iso_8859-6", 28596},
    {"iso_8859-6:1987", 28596},
    {"iso-ir-127", 28596},
    {"x-mac-arabic", 10004},
    {"windows-1256", 1256},
    {"cp1256", 1256},
    {"x-ebcdic-arabic", 20420},
    {"ibm775", 775},
    {"iso-8859-4", 28594},
    {"csisolatin4", 28594},
    {"iso_8859-4", 28594},
    {"iso_8859-4:1988", 28594},
    {"iso-ir-110", 28594},
    {"l4", 28594},
    {"latin4", 28594},
    {"windows-1257", 1257},
    {"ibm852", 852},
    {"cp852", 852},
    {"iso-8859-2", 28592},
    {"csisolatin2", 28592},
    {"iso_8859-2", 28592},
    {"iso_8859-2:1987", 28592},
    {"iso8859-2", 28592},
    {"iso-ir-101", 28592},
    {"l2", 28592},
    {"latin2", 28592},
    {"x-mac-ce", 10029},
    {"windows-1250", 1250},
    {"x-cp1250", 1250},
    {"cp870", 870},
    {"euc-cn", 51936},
    {"x-euc-cn", 51936},
    {"gb2312 chinese", 936},
    {"gb2312", 936},
    {"cn-gb", 936},
    {"csgb2312", 936},
    {"csgb231280", 936},
    {"csiso58gb231280", 936},
    {"gb_2312-80", 936},
    {"gb231280", 936},
    {"gb2312-80", 936},
    {"gbk", 936},
    {"iso-ir-58", 936},
    {"x-ebcdic-simplifiedchinese", 936},
    {"hz-gb-2312", 52936},
    {"x-mac-chinesesimp", 10008},
    {"big5", 950},
    {"cn-big5", 950},
    {"csbig5", 950},
    {"x-x-big5", 950},
    {"x-chinese-cns", 20000},
    {"x-chinese-eten", 20002},
    {"x-mac-chinesetrad", 10002},
    {"x-ebcdic-TraditionalChinese", 50937},
    {"gb18030", 54936},
    {"ISO-2022-CN", 50229},
    {"cp866", 866},
    {"ibm866", 866},
    {"iso-8859-5", 28595},
    {"csisolatin5", 28595},
    {"csisolatincyrillic", 28595},
    {"cyrillic", 28595},
    {"iso_8859-5", 28595},
    {"iso_8859-5:1988", 28595},
    {"iso-ir-144", 28595},
    {"koi8-r", 20866},
    {"cskoi8R", 20866},
    {"koi", 20866},
    {"koi8", 20866},
    {"koi8r", 20866},
    {"koi8-u", 21866},
    {"koi8-ru", 21866},
    {"x-mac-cyrillic", 10007},
    {"windows-1251", 1251},
    {"x-cp1251", 1251},
    {"x-ebcdic-cyrillicrussian", 20880},
    {"x-ebcdic-cyrillicserbianbulgarian", 21025},
    {"x-europa", 29001},
    {"x-ia5-german", 20106},
    {"ibm850", 850},
    {"x-ia5", 20105},
    {"iso-8859-1", 28591},
    {"cp819", 28591},
    {"csiso", 28591},
    {"ibm819", 28591},
    {"iso_8859-1", 28591},
    {"iso_8859-1:1987", 28591},
    {"iso8859-1", 28591},
    {"iso-ir-100", 28591},
    {"l1", 28591},
    {"macintosh", 10000},
    {"windows-1252", 1252},
    {"ansi_X3.4-1968", 1252},
    {"ansi_X3.4-1986", 1252},
    {"ascii", 1252},
    {"cp367", 1252},
    {"csascii", 1252},
    {"ibm367", 1252},
    {"iso_646.irv:1991", 1252},
    {"iso646-US", 1252},
    {"iso-ir-6", 1252},
    {"latin1", 1252},
    {"us", 1252},
    {"us-ascii", 1252},
    {"x-ansi", 1252},
    {"iso-8859-15", 28605},
    {"latin9", 28605},
    {"l9", 28605},
    {"x-ia5-norwegian", 20108},
    {"ibm437", 437},
    {"437", 437},
    {"cp437", 437},
    {"csPC8", 437},
    {"codepage437", 437},
    {"x-ia5-swedish", 20107},
    {"x-ebcdic-UK", 20285},
    {"x-ebcdic-uk-euro", 1146},
    {"ebcdic-cp-us", 37},
    {"x-ebcdic-cp-us-euro", 1140},
    {"ibm861", 861},
    {"x-mac-icelandic", 10079},
    {"x-ebcdic-denmarknorway", 20277},
    {"x-ebcdic-denmarknorway-euro", 1142},
    {"x-ebcdic-finlandsweden", 20278},
    {"x-ebcdic-finlandsweden-euro", 1143},
    {"x-ebcdic-france-euro", 1147},
    {"x-ebcdic-germany", 20273},
    {"x-ebcdic-germany-euro", 1141},
    {"x-ebcdic-spain", 20284},
    {"x-ebcdic-spain-euro", 1145},
    {"x-ebcdic-icelandic", 20871},
    {"x-ebcdic-icelandic-euro", 1149},
    {"x-ebcdic-international-euro", 1148},
    {"x-ebcdic-italy", 20280},
    {"x-ebcdic-italy-euro", 1144},
    {"iso-ir-6us", 20127},
    {"ibm737", 737},
    {"iso-8859-7", 28597},
    {"csisolatinGreek", 28597},
    {"ecma-118", 28597},
    {"elot_928", 28597},
    {"greek", 28597},
    {"greek8", 28597},
    {"iso_8859-7", 28597},
    {"iso_8859-7:1987", 28597},
    {"iso-ir-126", 28597},
    {"x-mac-greek", 10006},
    {"windows-1253", 1253},
    {"ibm869", 869},
    {"x-ebcdic-GreekModern", 875},
    {"x-ebcdic-Greek", 20423},
    {"dos-862", 862},
    {"iso-8859-8-i", 38598},
    {"logical", 38598},
    {"iso-8859-8", 28598},
    {"csisolatinhebrew", 28598},
    {"hebrew", 28598},
    {"iso_8859-8", 28598},
    {"iso_8859-8:1988", 28598},
    {"iso-ir-138", 28598},
    {"visual", 28598},
    {"x-mac-hebrew", 10005},
    {"windows-1255", 1255},
    {"iso_8859-8-I", 1255},
    {"x-ebcdic-Hebrew", 20424},
    {"x-ebcdic-JapaneseAndKana", 50930},
    {"x-ebcdic-JapaneseAndJapaneseLatin", 50939},
    {"x-ebcdic-JapaneseAndUSCanada", 50931},
    {"x-ebcdic-JapaneseKatakana", 20290},
    {"euc-jp", 51932},
    {"cseucpkdfmtjapanese", 51932},
    {"extended_unix_code_packed_format_for_japanese", 51932},
    {"x-euc", 51932},
    {"x-euc-jp", 51932},
    {"iso-2022-jp", 50220},
    {"_iso-2022-jp$SIO", 50222},
    {"csISO2022jp", 50221},
    {"_iso-2022-jp", 50221},
    {"x-mac-japanese", 10001},
    {"shift_jis", 932},
    {"csshiftjis", 932},
    {"cswindows31j", 932},
    {"ms_kanji", 932},
    {"shift-jis", 932},
    {"x-ms-cp932", 932},
    {"x-sjis", 932},
    {"x-ebcdic-koreanandkoreanextended", 50933},
    {"x-ebcdic-koreanextended", 20833},
    {"ks_c_5601-1987", 949},
    {"csksc56011987", 949},
    {"euc-kr", 949},
    {"iso-ir-149", 949},
    {"korean", 949},
    {"ks_c_5601", 949},
    {"ks_c_5601_1987", 949},
    {"ks_c_5601-1989", 949},
    {"ksc_5601", 949},
    {"ksc5601", 949},
    {"cseuckr", 51949},
    {"iso-2022-kr", 50225},
    {"csISO2022kr", 50225},
    {"johab", 1361},
    {"x-mac-korean", 10003},
    {"cp1026", 1026},
    {"x-ebcdic-turkish", 20905},
    {"iso-8859-3", 28593},
    {"latin3", 28593},
    {"iso_8859-3", 28593},
    {"iso_8859-3:1988", 28593},
    {"iso-ir-109", 28593},
    {"l3", 28593},
    {"ibm857", 857},
    {"iso-8859-9 csISO", 28599},
    {"iso_8859-9", 28599},
    {"iso_8859-9:1989", 28599},
    {"iso-ir-148", 28599},
    {"l5", 28599},
    {"x-mac-turkish", 10081},
    {"windows-1254", 1254},
    {"iso-8859-9", 1254},
    {"latin5", 1254},
    {"unicode", 1200},
    {"utf-16", 1200},
    {"utf-16le", 1200},
    {"ucs-2", 1200},
    {"iso-10646-ucs-2", 1200},
    {"utf-16be", 1201},
    {"unicodefffe", 1201},
    {"utf-7", 65000},
    {"csunicode11utf7", 65000},
    {"unicode-1-1-utf-7", 65000},
    {"x-unicode-2-0-utf-7", 65000},
    {"utf-8", 65001},
    {"unicode-1-1-utf-8", 65001},
    {"unicode-2-0-utf-8", 65001},
    {"x-unicode-2-0-utf-8", 65001},
    {"x-ebcdic-thai", 20838},
    {"windows-874", 874},
    {"dos-874", 874},
    {"iso-8859-11", 874},
    {"tis-620", 874},
    {"assamese", 57006},
    {"x-iscii-as", 57006},
    {"x-iscii-be", 57003},
    {"x-iscii-de", 57002},
    {"x-iscii-gu", 57010},
    {"x-iscii-ka", 57008},
    {"x-iscii-ma", 57009},
    {"x-iscii-or", 57007},
    {"x-iscii-pa", 57011},
    {"x-iscii-ta", 57004},
    {"x-iscii-te", 57005},
    {"windows-1258", 1258},
};

// Turns the list into a map with lower-case keys, since some names are spelled with capitals, such
// as "csISO2022jp". LookupCharsetCodePage lowers its argument with the same function; the two must
// stay in step, or names with capitals would no longer be found.
std::map<std::string, int> BuildCharsetCodePageTable()
{
    std::map<std::string, int> table;
    for (const auto& [name, codePage] : kCharsetNames) {
        std::string key = name;
        ToLowerInPlace(key);
        // emplace leaves an existing key alone, which is what makes the first of two equal names
        // stay. Assigning through operator[] would let the last one win and make the order of the
        // list mean the opposite.
        table.emplace(std::move(key), codePage);
    }
    return table;
}

// Built once, on first use, under the guard of a function-local static; read-only afterwards.
const std::map<std::string, int>& CharsetCodePageTable()
{
    // Callers receive a reference to this one object, so they can hold it and the iterators into
    // it without copying the map.
    static const std::map<std::string, int> table = BuildCharsetCodePageTable();
    return table;
}

}  // namespace

// Counts distinct lower-case keys, so names that differ only in case count once and the result can
// be smaller than the number of lines in the list. The first call builds the table.
std::size_t CharsetTableSize()
{
    return CharsetCodePageTable().size();
}

// Gives the code page for a name in any case, or -1 when the table lacks it: "UTF-8" becomes
// "utf-8" and gives 65001. The rest of the name must match exactly, as nothing is trimmed here,
// and an empty name gives -1. The argument is taken by value because it is lowered in place; the
// caller's string keeps its spelling.
int LookupCharsetCodePage(std::string name)
{
    ToLowerInPlace(name);
    const auto& table = CharsetCodePageTable();
    const auto found = table.find(name);
    return found != table.end() ? found->second : -1;
}

// Finds the first "charset=" in any case, cuts out the name after it and looks that up. For
// example, content="text/html; charset=windows-1251" yields the name "windows-1251" and the code
// page 1251. The default is returned both when there is no declaration and when the declared name
// is unknown.
int CodePageFromCharsetDeclaration(std::string_view text, std::string* declaredName, int defaultCodePage)
{
    constexpr std::string_view kCharset = "charset=";
    const std::size_t at = FindNoCase(text, kCharset);
    // Leaves before declaredName is written, so without a declaration the caller's string keeps
    // its old content. A caller that wants to tell "none" from "unknown name" should clear it
    // before the call.
    if (at == std::string_view::npos) {
        return defaultCodePage;
    }
    // The match lies inside the text, so the start is at most text.size(); a declaration at the
    // very end gives an empty view rather than an exception.
    std::string_view name = text.substr(at + kCharset.size());
    // Covers charset="utf-8", where the quote opens the value. It has to go before the cut below,
    // which treats a quote as the end of the name and would otherwise return an empty one.
    if (name.starts_with('"')) {
        name.remove_prefix(1);
    }
    // When none of these characters follows, find_first_of returns npos and substr keeps the whole
    // rest of the text as the name.
    name = name.substr(0, name.find_first_of(" >;'\"\t"));
    // Written before the lookup, in the spelling of the text, so the caller also gets a name that
    // the table doesn't know. A null pointer means the name isn't wanted.
    if (declaredName != nullptr) {
        *declaredName = std::string(name);
    }
    const int codePage = LookupCharsetCodePage(std::string(name));
    // The declaration was found as consecutive single bytes, which it would not be in real UTF-16,
    // where each of these letters takes two bytes. Names such as "utf-16", "unicode" and "ucs-2"
    // lead here; following them literally would garble the text.
    if (codePage == kCodePageUtf16Le) {
        return kCodePageUtf8;  // byte text that declares UTF-16 is UTF-8
    }
    return codePage == -1 ? defaultCodePage : codePage;
}

// Maps a two-letter language code to a code page. The comparison is exact, so "EN" or "en-US" is
// not found and takes the fallback at the end; callers must pass the bare lower-case code.
int LanguageToCodePage(std::string_view language, int chineseVariant)
{
    static constexpr std::pair<std::string_view, int> kLanguages[] = {
        {"ar", 1256}, {"zh", 936},  {"nl", 1252}, {"en", 1252}, {"fa", 1256}, {"fr", 1252}, {"de", 1252},
        {"he", 1255}, {"id", 1252}, {"it", 1252}, {"ja", 932},  {"ko", 949},  {"ps", 1256}, {"pl", 1250},
        {"pt", 1252}, {"ru", 1251}, {"es", 1252}, {"tl", 1252}, {"tr", 1254}, {"ur", 1252}, {"uk", 1251},
    };
    for (const auto& [code, codePage] : kLanguages) {
        if (code == language) {
            // The condition groups as (code is "zh" and variant is 0) ? 950 : codePage. Chinese
            // therefore gives 950 for variant 0 and the table's 936 for any other value, while the
            // variant has no effect on other languages.
            return code == "zh" && chineseVariant == 0 ? 950 : codePage;
        }
    }
    // An unlisted language gets UTF-16 rather than an error value, so callers can't recognise a
    // failure by a negative result as they can with LookupCharsetCodePage.
    return kCodePageUtf16Le;
}

// Goes by the name and not by the code page, because the two don't agree: "hebrew" shares 28598
// with "visual" in the charset table but isn't visual here. Whole names are compared in any case,
// so "ISO-8859-8" matches, while "iso-8859-8-i", which the table maps to 38598, does not.
bool IsVisualHebrewCharset(std::u16string name)
{
    static constexpr std::u16string_view kVisualNames[] = {u"visual", u"iso-8859-8", u"iso_8859-8"};
    ToLowerInPlace(name);
    for (std::u16string_view visual : kVisualNames) {
        if (name == visual) {
            return true;
        }
    }
    return false;
}

bool IsVisualHebrewCharset(const std::string& name)
{
    // The widened string selects the UTF-16 overload, so this doesn't call itself, and the list of
    // names is kept in one place.
    return IsVisualHebrewCharset(AnsiToWide(name));
}

}  // namespace foundation
