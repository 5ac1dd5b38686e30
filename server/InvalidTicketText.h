// The refusal of a client whose ticket is not accepted, in the UI language in force when it is thrown.
#pragma once

#include "foundation/Exceptions.h"

#include <string>
#include <string_view>

namespace server {

// The invalid-ticket text of a UI language, naming the support address.
std::u16string InvalidTicketText(int uiLanguage, std::u16string_view supportAddress);

// Carries the text (in the system code page, as every StringException) and the language it was chosen in,
// so that the error answer can send it in that language's bytes.
class InvalidTicketException : public foundation::StringException {
public:
    // The text of the current UI language with the support address of the settings.
    InvalidTicketException();
    int Language() const { return language_; }
    const std::u16string& Text() const { return text_; }

private:
    InvalidTicketException(int language, std::u16string text);
    int language_;
    std::u16string text_;
};

}  // namespace server
