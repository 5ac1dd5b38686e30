// The localised texts of the routing error answers, and their bytes on the wire.
#pragma once

#include "foundation/Exceptions.h"

#include <string>
#include <string_view>

namespace server {

// "unknown error processing HTTP request" (500) and "INVALID HTTP METHOD" (400) in a UI language.
std::u16string_view FailureText(int uiLanguage);
std::u16string_view RejectedCommandText(int uiLanguage);

// The code page of a bare error answer's message: GB2312 (936) for Chinese, Windows-1252 otherwise.
int ErrorAnswerCodePage(int uiLanguage);
// A message in the bytes of that code page.
std::string ErrorAnswerBytes(std::u16string_view text, int uiLanguage);
// The same for a message already in the system code page.
std::string ErrorAnswerBytesFromSystem(std::string_view text, int uiLanguage);

// The refusal of a command that no route takes; the text is chosen, in the language then in force, when it
// is thrown.
class RejectedCommandException : public foundation::StringException {
public:
    explicit RejectedCommandException(int uiLanguage);
    int Language() const { return language_; }
    std::u16string_view Text() const { return RejectedCommandText(language_); }

private:
    int language_;
};

}  // namespace server
