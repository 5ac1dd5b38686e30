// The UI-language number, its codes and lists, and the lookup of localised resources.
#include "foundation/UiLanguage.h"

#include "platform/EmbeddedResources.h"
#include "platform/UserLocale.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace foundation {
namespace {

// Translates between UI-language numbers, two-letter codes and Windows language identifiers, and
// picks localised resource names. A language's number is its position in kCodes plus one ("ar" is
// 1, "es" is 17), so the order here must agree with the kUi constants. The process-wide number
// starts from the user's locale; a thread can override it for CurrentUiLanguage, while
// UiLanguageCode and the dialog names go by the process-wide number alone.
constexpr std::array<std::string_view, 21> kCodes{
    "ar", "zh", "nl", "en", "fa", "fr", "de", "he", "id", "it", "ja",
    "ko", "ps", "pl", "pt", "ru", "es", "tl", "tr", "uk", "ur",
};

// Numbers whose own code UiLanguageCode reports; the others report "en".
constexpr std::array<int, 14> kNumbersWithOwnCode{1, 2, 3, 6, 7, 8, 10, 11, 12, 14, 15, 16, 17, 20};

// Initialised at run time before main, so static initialisers in other source files must not count
// on it being set.
std::atomic<int> processUiLanguage{GetDefaultUiLanguage()};
thread_local int threadOverride = 0;  // 0: no override

struct LanguageCodeLists {
    std::vector<std::u16string> further;
    std::vector<std::u16string> all;
};

// Both lists are built once, on the first call, which C++ makes safe between threads; the
// references stay valid afterwards. The main list starts with English and leaves out "ps" and
// "ur", so it cannot be derived from kCodes.
const LanguageCodeLists& CodeLists()
{
    static const LanguageCodeLists lists = [] {
        const std::vector<std::u16string> main{u"en", u"ar", u"zh", u"nl", u"fa", u"fr", u"de", u"he", u"id", u"it",
                                               u"ja", u"ko", u"pl", u"pt", u"ru", u"es", u"tl", u"tr", u"uk"};
        LanguageCodeLists built;
        built.further = {u"af", u"sq", u"be", u"bg", u"ca", u"hr", u"cs", u"da", u"et", u"fi", u"gl", u"el",
                         u"ht", u"hi", u"hu", u"is", u"ga", u"lv", u"lt", u"mk", u"ms", u"ml", u"mt", u"no",
                         u"ro", u"sr", u"sk", u"sl", u"sw", u"sv", u"th", u"vi", u"cy", u"yi"};
        built.all = built.further;
        built.all.insert(built.all.end(), main.begin(), main.end());
        return built;
    }();
    return lists;
}

}  // namespace

int UiLanguageFromPrimaryLanguage(int primaryLanguage)
{
    // The low ten bits of a Windows language identifier hold the primary language, so a full
    // identifier works too: 0x0C07 is reduced to 0x07, German.
    switch (primaryLanguage & 0x3FF) {
    case 0x04: return kUiChinese;
    case 0x07: return kUiGerman;
    case 0x0A: return kUiSpanish;
    case 0x0C: return kUiFrench;
    case 0x10: return kUiItalian;
    case 0x13: return kUiDutch;
    case 0x16: return kUiPortuguese;
    default: return kUiEnglish;
    }
}

int GetDefaultUiLanguage()
{
    return UiLanguageFromPrimaryLanguage(platform::UserDefaultPrimaryLanguage());
}

int ProcessUiLanguage()
{
    // Relaxed order is enough because the number stands alone and publishes no other data.
    return processUiLanguage.load(std::memory_order_relaxed);
}

void SetProcessUiLanguage(int number)
{
    processUiLanguage.store(number, std::memory_order_relaxed);
}

int CurrentUiLanguage()
{
    return threadOverride != 0 ? threadOverride : ProcessUiLanguage();
}

// Keeps the former override before replacing it, so nested overrides unwind: 7 inside 6 goes back
// to 6, then to none. The object must be destroyed on the thread that made it, in reverse order of
// creation. A number of 0 suspends an outer override.
ScopedUiLanguageOverride::ScopedUiLanguageOverride(int number) : previous_(threadOverride)
{
    threadOverride = number;
}

ScopedUiLanguageOverride::~ScopedUiLanguageOverride()
{
    threadOverride = previous_;
}

std::string UiLanguageCodeOf(int number)
{
    if (std::find(kNumbersWithOwnCode.begin(), kNumbersWithOwnCode.end(), number) != kNumbersWithOwnCode.end()) {
        // The listed numbers lie between 1 and 21, which keeps the index inside kCodes. English
        // itself is not listed and comes from the fallback below.
        return std::string(kCodes[static_cast<std::size_t>(number - 1)]);
    }
    return "en";
}

std::string UiLanguageCode()
{
    return UiLanguageCodeOf(ProcessUiLanguage());
}

int LanguageCodeToUiLanguage(std::u16string_view code)
{
    for (std::size_t i = 0; i < kCodes.size(); ++i) {
        // The length is tested first, so a shorter text is not read past its end.
        if (code.size() == 2 && code[0] == kCodes[i][0] && code[1] == kCodes[i][1]) {
            return static_cast<int>(i) + 1;
        }
    }
    return kUiEnglish;
}

std::vector<std::u16string> GetLanguageCodeList(bool all)
{
    return all ? CodeLists().all : CodeLists().further;
}

bool IsListedLanguageCode(std::u16string_view code, bool all)
{
    // Binds to the shared list, without the copy that GetLanguageCodeList hands out.
    const auto& list = all ? CodeLists().all : CodeLists().further;
    return std::find(list.begin(), list.end(), code) != list.end();
}

std::string FindLocalizedResource(std::string_view name, std::string_view code, std::string_view resourceType)
{
    // The localised name is formed in a 100-byte buffer: at most 99 bytes of it are looked up.
    constexpr std::size_t kNameBufferBytes = 100;
    std::string localized = std::string(name) + "_" + std::string(code);
    // A 96-byte name with a two-letter code makes 99 bytes and fits whole; longer names lose the
    // end of the code first.
    if (localized.size() >= kNameBufferBytes) {
        localized.resize(kNameBufferBytes - 1);
    }
    if (platform::CurrentResourceModule().Find(resourceType, localized)) {
        return localized;
    }
    // The plain name is returned uncut and without a check that such a resource exists.
    return std::string(name);
}

std::string LocalizedDialogName(std::string_view name)
{
    return FindLocalizedResource(name, UiLanguageCode(), kDialogResourceType);
}

}  // namespace foundation
