// One message text in every UI language that has its own, looked up by UI-language number.
#pragma once

#include "foundation/UiLanguage.h"

#include <string_view>

namespace foundation {

// The texts of one message: English serves every language without its own.
struct LocalizedText {
    std::u16string_view english;
    std::u16string_view chinese;
    std::u16string_view dutch;
    std::u16string_view french;
    std::u16string_view german;
    std::u16string_view italian;
    std::u16string_view portuguese;
    std::u16string_view spanish;

    constexpr std::u16string_view For(int uiLanguage) const
    {
        switch (uiLanguage) {
        case kUiChinese: return chinese;
        case kUiDutch: return dutch;
        case kUiFrench: return french;
        case kUiGerman: return german;
        case kUiItalian: return italian;
        case kUiPortuguese: return portuguese;
        case kUiSpanish: return spanish;
        default: return english;
        }
    }

    // The text in the language that messages on this thread use.
    std::u16string_view Current() const { return For(CurrentUiLanguage()); }
};

}  // namespace foundation
