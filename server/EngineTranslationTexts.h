// The localised failure texts of engine translation: an unknown language pair, an engine that will not start.
#pragma once

#include <string>
#include <string_view>

namespace server {

std::u16string_view EngineStartFailureText(int uiLanguage);

// The unknown-pair text lives with the request handling's texts (UnknownLanguagePairText).

// A StringException with the text in the current UI language, in the system code page as every
// StringException carries its text.
[[noreturn]] void ThrowUnknownLanguagePair();
[[noreturn]] void ThrowEngineStartFailure();

}  // namespace server
