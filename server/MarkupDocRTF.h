// The markup document of RTF documents: control words as markup, decoded text, RTF escapes on output.
#pragma once

#include "server/MarkupDoc.h"

#include <string>
#include <string_view>

namespace server {

class MarkupDoc_RTF : public MarkupDoc {
public:
    // For a target written right to left ("he", "ar", "fa") the document is rewritten to read that way.
    MarkupDoc_RTF(RequestContext& connection, platform::Socket* socket);

protected:
    // ASCII as it is (backslash and braces escaped), 128 to 255 as "\'hh", the rest as "\uN?".
    std::u16string EncodeText(std::u16string_view text) override;
    // The control word lower-cased; "par", "cell" and "tab" break sentences, "a" is an anchor.
    MarkupNode MakeTagNode(std::uint32_t position, const std::u16string& name, bool end) override;
    // The RTF parser; throws foundation::ParseException for an empty group or a bad "\'hh" escape.
    void Parse(const std::u16string& documentText) override;
};

// The language id written into a document translated into this language when it reads right to left;
// 0 for any other language.
int RightToLeftLanguageId(std::u16string_view language);

}  // namespace server
