// Language names per UI language and the pair and subject tables, kept as Unicode literals.
#include "foundation/LanguageNames.h"

#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"

#include <array>
#include <utility>

namespace foundation {
namespace {

// Columns of the localised names, in this order.
constexpr std::array<int, 8> kColumnLanguages = {kUiEnglish, kUiChinese,  kUiDutch,      kUiFrench,
                                                 kUiGerman,  kUiItalian, kUiPortuguese, kUiSpanish};

// The index serves both the names of a LocalisedName row and kPairPatterns, so all three arrays
// must keep the same column order.
std::size_t CurrentColumn()
{
    const int number = CurrentUiLanguage();
    for (std::size_t column = 0; column < kColumnLanguages.size(); ++column) {
        if (kColumnLanguages[column] == number) {
            return column;
        }
    }
    return 0;  // every other UI language takes the English names
}

// Names are found by position alone, so a new UI language needs a column in each row, in
// kColumnLanguages and in kPairPatterns.
struct LocalisedName {
    std::u16string_view code;
    std::array<std::u16string_view, 8> names;
};

// LanguageDisplayName searches this table before kOtherNames, so a code listed in both would take
// its name from here. The Chinese variants are codes of their own, zh_s and zh_t, beside plain zh.
constexpr LocalisedName kLocalisedNames[] = {
    {u"ar", {u"Arabic", u"阿拉伯语", u"Arabisch", u"Arabe", u"Arabisch", u"Arabo", u"Árabe", u"Árabe"}},
    {u"zh", {u"Chinese", u"中文", u"Chineese", u"Chinois", u"Chinesisch", u"Cinese", u"Chinês", u"Chino"}},
    {u"zh_s",
     {u"Chinese (Simplified)", u"中文(简体)", u"Chineese (Versimpeld)", u"Chinois {Simplifié}",
      u"Chinesisch {vereinfacht}", u"Cinese {semplificato}", u"Chinês (simplificado)", u"Chino {simplificado}"}},
    {u"zh_t",
     {u"Chinese (Traditional)", u"中文(繁体)", u"Chinese (Traditioneel)", u"Chinois {Traditionnel}",
      u"Chinesisch {traditionell}", u"Cinese {tradizionale}", u"Chinês (tradicional)", u"Chino {tradicional}"}},
    {u"nl",
     {u"Dutch", u"荷兰语", u"Nederlands", u"Néerlandais", u"Niederländisch", u"Olandese", u"Holandês", u"Holandés"}},
    {u"en", {u"English", u"英语", u"Engels", u"Anglais", u"Englisch", u"Inglese", u"Inglês", u"Inglés"}},
    {u"fa", {u"Persian", u"波斯语", u"Persisch", u"Persan", u"Persisch", u"Persico", u"Pérsico", u"Persa"}},
    {u"fr", {u"French", u"法语", u"Frans", u"Français", u"Französisch", u"Francese", u"Francês", u"Francés"}},
    {u"de", {u"German", u"德语", u"Duits", u"Allemand", u"Deutsch", u"Tedesco", u"Alemão", u"Alemán"}},
    {u"he", {u"Hebrew", u"希伯来语", u"Hebreeuws", u"Hébreu", u"Hebräisch", u"Ebraico", u"Hebraico", u"Hebreo"}},
    {u"id",
     {u"Indonesian", u"印度尼西亚语", u"Indonesisch", u"Indonésien", u"Indonesisch", u"Indonesiano", u"Indonésio",
      u"Indonesio"}},
    {u"it", {u"Italian", u"意大利语", u"Italiaans", u"Italien", u"Italienisch", u"Italiano", u"Italiano", u"Italiano"}},
    {u"ja", {u"Japanese", u"日语", u"Japans", u"Japonais", u"Japanisch", u"Giapponese", u"Japonês", u"Japonés"}},
    {u"ko", {u"Korean", u"韩语", u"Koreaans", u"Coréen", u"Koreanisch", u"Coreano", u"Coreano", u"Coreano"}},
    {u"ps", {u"Pashto", u"普什图语", u"Pashto", u"Pachto", u"Pashto (Afghanisch)", u"Pashto", u"Pashto", u"Pashto"}},
    {u"pl", {u"Polish", u"波兰语", u"Pools", u"Polonais", u"Polnisch", u"Polacco", u"Polonês", u"Polaco"}},
    {u"pt",
     {u"Portuguese", u"葡萄牙语", u"Portugees", u"Portugais", u"Portugiesisch", u"Portoghese", u"Português",
      u"Portugués"}},
    {u"ru", {u"Russian", u"俄语", u"Russisch", u"Russe", u"Russisch", u"Russo", u"Russo", u"Ruso"}},
    {u"es", {u"Spanish", u"西班牙语", u"Spaans", u"Espagnol", u"Spanisch", u"Spagnolo", u"Espanhol", u"Español"}},
    {u"tl", {u"Tagalog", u"塔加路语", u"Tagalog", u"Tagalog", u"Tagalog", u"Tagalog", u"Arquivo Tag", u"Tagalo"}},
    {u"tr", {u"Turkish", u"土耳其语", u"Turks", u"Turc", u"Türkisch", u"Turco", u"Turco", u"Turco"}},
    {u"ur", {u"Urdu", u"Urdu", u"Urdu", u"Urdu", u"Urdu", u"Urdu", u"Urdu", u"Urdu"}},
    {u"uk",
     {u"Ukrainian", u"乌克兰语", u"Oekraiens", u"Ukrainien", u"Ukrainisch", u"Ucraino", u"Ucraniano", u"Ucraniano"}},
};

// Codes whose name is the same in every UI language.
constexpr std::pair<std::u16string_view, std::u16string_view> kOtherNames[] = {
    {u"af", u"Afrikaans"}, {u"sq", u"Albanian"}, {u"be", u"Belarus"}, {u"bg", u"Bulgarian"}, {u"ca", u"Catalan"},
    {u"hr", u"Croation"}, {u"cs", u"Czech"}, {u"da", u"Danish"}, {u"et", u"Estonian"}, {u"fi", u"Finnish"},
    {u"gl", u"Galician"}, {u"el", u"Greek"}, {u"ht", u"Haitian Creole"}, {u"hi", u"Hindi"}, {u"hu", u"Hungarian"},
    {u"is", u"Icelandic"}, {u"ga", u"Irish"}, {u"lv", u"Latvian"}, {u"lt", u"Lithuanian"}, {u"mk", u"Macedonian"},
    {u"ms", u"Malay"}, {u"ml", u"Malayam"}, {u"mt", u"Maltese"}, {u"no", u"Norwegian"}, {u"ro", u"Romanian"},
    {u"sr", u"Serbian"}, {u"sk", u"Slovakian"}, {u"sl", u"Slovenian"}, {u"sw", u"Swahili"}, {u"sv", u"Swedish"},
    {u"th", u"Thai"}, {u"vi", u"Vietnamese"}, {u"cy", u"Welsh"}, {u"yi", u"Yiddish"},
};

// "<1>" stands for the source name, "<2>" for the target name.
constexpr std::array<std::u16string_view, 8> kPairPatterns = {
    u"<1> to <2>", u"<1>到<2>", u"<1> to <2>", u"<1> à <2>", u"<1> nach <2>", u"Da <1> a <2>", u"<1> para <2>",
    u"<1> a <2>",
};

using SubjectRow = std::pair<std::u16string_view, std::u16string_view>;

// Keys are the English subject names, matched exactly and with case, whatever the UI language is.
constexpr SubjectRow kJapaneseToEnglishSubjects[] = {
    {u"Aerospace", u"aero"},
    {u"Architecture", u"archi"},
    {u"Biology", u"bio"},
    {u"Chemical Engineering", u"chemical"},
    {u"Electrical Engineering", u"elec"},
    {u"Heavy Industry", u"plant"},
    {u"Marine Technology", u"ocean"},
    {u"Mechanical Engineering", u"mecha"},
    {u"Medical", u"medical"},
    {u"Metal Engineering", u"metal"},
    {u"Military Affairs", u"defence"},
};

// Kept apart from the Japanese table because the same subject can have another code here:
// Electrical Engineering is electron, not elec, and Mechanical Engineering is mechanic, not mecha.
constexpr SubjectRow kChineseSubjects[] = {
    {u"Actuarial", u"future"},
    {u"Automotive", u"car"},
    {u"General Business", u"trade"},
    {u"Civil Engineering", u"civil"},
    {u"Electrical Engineering", u"electron"},
    {u"Management", u"gnrlm"},
    {u"Mechanical Engineering", u"mechanic"},
};

// Only a Russian-to-Russian request would reach this table; requests never carry such a pair, but it is
// kept so that such a request gets its code.
constexpr SubjectRow kRussianSubjects[] = {
    {u"Oil/Gas", u"oil"},
};

// Returns a pointer into the constant table, which stays valid for the life of the program, or
// null when no row matches. The template takes tables of any length.
template <std::size_t N>
const std::u16string_view* FindSubject(const SubjectRow (&table)[N], std::u16string_view subject)
{
    for (const SubjectRow& row : table) {
        if (row.first == subject) {
            return &row.second;
        }
    }
    return nullptr;
}

// Fills "<1>" and "<2>" of a pattern; the texts are not searched again, so a name holding "<2>" stays.
std::u16string FillPairPattern(std::u16string_view pattern, std::u16string_view first, std::u16string_view second)
{
    std::u16string result;
    // Enough room as long as each placeholder occurs once, as in all of kPairPatterns.
    result.reserve(pattern.size() + first.size() + second.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The bounds check comes before pattern[i + 2] is read, so a "<" near the end of the
        // pattern is copied as ordinary text.
        if (pattern[i] == u'<' && i + 2 < pattern.size() && pattern[i + 2] == u'>' &&
            (pattern[i + 1] == u'1' || pattern[i + 1] == u'2')) {
            result += pattern[i + 1] == u'1' ? first : second;
            // Together with the loop's own step this passes the three characters of the
            // placeholder.
            i += 2;
        } else {
            result += pattern[i];
        }
    }
    return result;
}

// One body serves narrow and wide keys. The separator is plain ASCII, so its characters convert to
// either type unchanged.
template <typename Char>
std::basic_string<Char> JoinPairKey(std::basic_string_view<Char> source, std::basic_string_view<Char> target)
{
    static constexpr Char kTo[] = {' ', 't', 'o', ' '};
    std::basic_string<Char> key;
    key.reserve(source.size() + 4 + target.size());
    key += source;
    // kTo has no terminating null, so the length must be given.
    key.append(kTo, 4);
    key += target;
    return key;
}

// Looks only for the outer blanks and does not check for "to" between them. "en to zh" has blanks
// at 2 and 5, giving "en" and "zh". A code that itself holds a blank would not survive the round
// trip: "a b to c" gives "a" and "c".
template <typename Char>
void SplitPairKey(std::basic_string_view<Char> key, std::basic_string<Char>* source, std::basic_string<Char>* target)
{
    const std::size_t first = key.find(Char(' '));
    // Returning before either output is touched is what lets callers preset defaults.
    if (first == std::basic_string_view<Char>::npos) {
        return;
    }
    if (source != nullptr) {
        *source = key.substr(0, first);
    }
    // A blank was found above, so rfind succeeds too. For a key that ends in a blank the start
    // equals the key's length, which substr accepts, and the target becomes empty.
    if (target != nullptr) {
        *target = key.substr(key.rfind(Char(' ')) + 1);
    }
}

}  // namespace

// Tries the translated names, then those shared by all UI languages, then falls back to the code.
// With a German UI, "fr" gives "Französisch", "sv" gives "Swedish" and "xx" stays "xx".
std::u16string LanguageDisplayName(std::u16string_view code)
{
    for (const LocalisedName& row : kLocalisedNames) {
        if (row.code == code) {
            // The UI language is looked up at each call, so a change of language shows in the next
            // name without any reset.
            return std::u16string(row.names[CurrentColumn()]);
        }
    }
    for (const auto& [otherCode, name] : kOtherNames) {
        if (otherCode == code) {
            return std::u16string(name);
        }
    }
    return std::u16string(code);
}

// The pattern, not the code, sets the word order, since a language may need words before the first
// name: Italian gives "Da Inglese a Francese". Pattern and names all follow the current UI
// language.
std::u16string LanguagePairDisplayName(std::u16string_view source, std::u16string_view target)
{
    return FillPairPattern(kPairPatterns[CurrentColumn()], LanguageDisplayName(source), LanguageDisplayName(target));
}

// Gives the key its fixed English form, independent of the UI language, so it can serve as an
// identifier; LanguagePairDisplayName makes the text for the user.
std::string MakeLanguagePairKey(std::string_view source, std::string_view target)
{
    return JoinPairKey(source, target);
}

std::u16string MakeLanguagePairKey(std::u16string_view source, std::u16string_view target)
{
    return JoinPairKey(source, target);
}

void SplitLanguagePairKey(std::string_view key, std::string* source, std::string* target)
{
    SplitPairKey(key, source, target);
}

void SplitLanguagePairKey(std::u16string_view key, std::u16string* source, std::u16string* target)
{
    SplitPairKey(key, source, target);
}

// A key without a blank leaves both codes empty, and the result is the bare pattern, " to " in
// English.
std::u16string LanguagePairKeyDisplayName(std::u16string_view key)
{
    std::u16string source;
    std::u16string target;
    SplitLanguagePairKey(key, &source, &target);
    return LanguagePairDisplayName(source, target);
}

// Narrow keys are read in the system code page, the one MakeLanguagePairConfigName writes them in.
// The converted text is wide, so this calls the other overload and not itself.
std::u16string LanguagePairKeyDisplayName(std::string_view key)
{
    return LanguagePairKeyDisplayName(platform::MultiByteToWide(platform::SystemCodePage(), key));
}

// Key and dictionary name are converted with the same code page, so the joined name is in one
// encoding. English to French with dictionary Law gives "en to fr_Law", whatever simplified says.
std::string MakeLanguagePairConfigName(std::u16string_view source, std::u16string_view target, bool simplified,
                                       std::u16string_view dictionaryName)
{
    const int codePage = platform::SystemCodePage();
    std::string name = platform::WideToMultiByte(codePage, MakeLanguagePairKey(source, target));
    // Compared with the whole key, so only the plain code zh paired with en gets the suffix. A
    // pair that already uses zh_s or zh_t is left as it is.
    if (name == "en to zh" || name == "zh to en") {
        name += simplified ? "_s" : "_t";
    }
    // Added even when the dictionary name is empty, so such a name ends in an underscore.
    name += '_';
    name += platform::WideToMultiByte(codePage, dictionaryName);
    return name;
}

// The language pair picks at most one table, and a subject missing from it is not sought in the
// others. "Aerospace" gives "aero" from Japanese to English, but "aerospace" from Chinese to
// English.
std::u16string SubjectDomainCode(std::u16string_view source, std::u16string_view target,
                                 std::u16string_view subject)
{
    const std::u16string_view* code = nullptr;
    if (source == u"ja" && target == u"en") {
        code = FindSubject(kJapaneseToEnglishSubjects, subject);
    } else if (source == u"zh" || target == u"zh") {
        // Chinese on either side is enough, so Japanese to Chinese uses this table too. The code
        // must be exactly zh; zh_s and zh_t do not match.
        code = FindSubject(kChineseSubjects, subject);
    } else if (source == u"ru" && target == u"ru") {
        code = FindSubject(kRussianSubjects, subject);
    }
    if (code != nullptr) {
        return std::u16string(*code);
    }
    // Reached when the pair has no table or its table lacks the subject.
    std::u16string lowered(subject);
    for (char16_t& c : lowered) {
        // Lowers only A to Z, so the result does not depend on the locale and other letters, such
        // as accented capitals, stay unchanged.
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c + (u'a' - u'A'));
        }
    }
    return lowered;
}

}  // namespace foundation
