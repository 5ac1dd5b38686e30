// The script pre-filter of language identification.
#include "text/ScriptPreFilter.h"

namespace text {

namespace {

// Walks through a text and lets Classify give each character's effect. The first character that
// decides a language ends the scan at once; otherwise the script class left at the end of the scan
// picks the candidate list and the default code. The class values double as array-free switch
// labels, and -1 in Effect means that the class stays as it was.
enum ScriptClass { kAscii = 0, kLatin = 1, kFrenchItalian = 2, kCyrillic = 3, kArabic = 4, kHan = 5 };

// What one character does: decide a language, set a class, or nothing.
struct Effect {
    // Null means undecided. The values are string literals, so the pointer stays valid after
    // Classify returns.
    const char* decides = nullptr;
    int scriptClass = -1;
};

bool InRange(char16_t c, char16_t low, char16_t high)
{
    return c >= low && c <= high;
}

// Single letters are tested before the script ranges, and inside a range the deciding letters
// before the class. So U+0456 answers "uk", while U+0430 gives just the Cyrillic class.
Effect Classify(char16_t c)
{
    switch (c) {
    case 0x00A1: case 0x00AA: case 0x00BA:
        return {"es"};
    case 0x00DF:
        return {"de"};
    case 0x00E3: case 0x00F5:
        return {"pt"};
    case 0x00E6: case 0x00FF: case 0x0153: case 0x0178:
        return {"fr"};
    case 0x00EC:
        return {"it"};
    case 0x00F9:
        return {nullptr, kFrenchItalian};
    case 0x0105: case 0x0107: case 0x0119: case 0x0142: case 0x0144: case 0x014B:
        return {"pl"};
    case 0x011F: case 0x0130: case 0x0131: case 0x015F:
        return {"tr"};
    case 0x0133:
        return {"nl"};
    default:
        break;
    }
    if (InRange(c, 0x0400, 0x052F)) {
        if (c == 0x0401) {
            return {"ru"};
        }
        if (c == 0x0404 || c == 0x0407 || c == 0x0456 || c == 0x0457 || c == 0x0491) {
            return {"uk"};
        }
        return {nullptr, kCyrillic};
    }
    if (InRange(c, 0x0590, 0x05FF)) {
        return {"he"};
    }
    if (InRange(c, 0x0600, 0x06FF)) {
        if (InRange(c, 0x0660, 0x0669)) {
            return {"ar"};
        }
        if (c == 0x067E || c == 0x0686 || c == 0x0698 || InRange(c, 0x06F0, 0x06F9)) {
            return {"fa"};
        }
        return {nullptr, kArabic};
    }
    if (InRange(c, 0xFE70, 0xFEFF)) {
        return {nullptr, kArabic};
    }
    if (InRange(c, 0x1100, 0x11FF) || InRange(c, 0x3130, 0x318F) || InRange(c, 0xAC00, 0xD7A3)) {
        return {"ko"};
    }
    if (InRange(c, 0x3040, 0x30FF) || InRange(c, 0x31F0, 0x31FF)) {
        return {"ja"};
    }
    if (InRange(c, 0x2E80, 0x2FDF) || InRange(c, 0x3000, 0x303F) || InRange(c, 0x3200, 0x4DB5) ||
        InRange(c, 0x4E00, 0x9FFF) || InRange(c, 0xFE30, 0xFE4F) || InRange(c, 0xFF00, 0xFFEF)) {
        return {nullptr, kHan};
    }
    return {};
}

}  // namespace

std::string ScriptPreFilter(std::u16string_view text, bool& decided, std::vector<std::string>* candidates)
{
    int scriptClass = kAscii;
    // Cleared before the scan, so that an early decided return leaves an empty list and not the
    // entries of a former call.
    if (candidates != nullptr) {
        candidates->clear();
    }
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char16_t c = text[index];
        // Latin replaces ASCII alone. After a Cyrillic letter an accented Latin letter changes
        // nothing, but a later Han character sets the Han class, because the last class set wins.
        if (scriptClass == kAscii && c > 0x007F) {
            scriptClass = kLatin;
        }
        const Effect effect = Classify(c);
        if (effect.decides != nullptr) {
            decided = true;
            return effect.decides;
        }
        if (effect.scriptClass >= 0) {
            scriptClass = effect.scriptClass;
        }
        // Han text is told apart by its first characters; the rest of a long text adds nothing.
        if (scriptClass == kHan && index > 200) {
            // The character is classified before this test, so the units at 0 to 201 can still
            // decide Japanese or Korean by a kana or a Hangul character.
            break;
        }
    }
    decided = false;

    std::vector<std::string> list;
    std::string code;
    switch (scriptClass) {
    case kAscii:
        // A text of exactly 1500 units still falls through to the Latin list and its default "de".
        if (text.size() > 1500) {
            list = {"nl", "en"};
            code = "en";
            break;
        }
        [[fallthrough]];
    case kLatin:
        list = {"nl", "en", "fr", "de", "it", "pl", "pt", "es", "tr"};
        code = "de";
        break;
    case kFrenchItalian:
        list = {"fr", "it"};
        code = "fr";
        break;
    case kCyrillic:
        list = {"ru", "uk"};
        code = "ru";
        break;
    case kArabic:
        list = {"ar", "fa"};
        code = "ar";
        break;
    default:
        // A short text can consist of Han characters alone and still be Japanese, so up to 50
        // units those candidates stay in the list.
        if (text.size() <= 50) {
            list = {"zh_s", "zh_t", "ja", "ko"};
        } else {
            list = {"zh_s", "zh_t"};
        }
        code = "zh_s";
        break;
    }
    if (candidates != nullptr) {
        *candidates = std::move(list);
    }
    return code;
}

}  // namespace text
