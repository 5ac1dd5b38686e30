// The markup document of XML documents: elements whose text is not translated, and XML output escaping.
#pragma once

#include "server/MarkupDoc.h"

#include <string>
#include <string_view>
#include <vector>

namespace server {

// Appends the pieces of text between separators, each with prefix in front; an empty text adds nothing.
// Each search for a separator starts one character after the start of the current piece, and the last
// piece is taken without the text's last character (the closing quote of a comment setting).
void SplitIntoList(std::vector<std::u16string>& list, std::u16string_view text, std::u16string_view prefix,
                   char16_t separator);
// True when the list holds a name of the same length equal to it without regard to (ASCII) case.
bool ContainsNoCase(const std::vector<std::u16string>& list, std::u16string_view name);

class MarkupDoc_XML : public MarkupDoc {
public:
    // The element lists start from the request options "XML_DoNotTranslateTags" and "XML_TranslateOnlyTags"
    // (names separated by ","); comments holding "HGX_DoNotTranslate=" or "HGX_DoTranslateOnly=" followed
    // by a quoted list add to them for the tags after the comment.
    MarkupDoc_XML(RequestContext& connection, platform::Socket* socket);

    // Each name twice: as given and with "/" in front.
    const std::vector<std::u16string>& DoNotTranslateNames() const { return doNotTranslate_; }
    const std::vector<std::u16string>& TranslateOnlyNames() const { return translateOnly_; }

protected:
    // Spacing inside brackets taken out when the text holds both "< " and " >", then XML-escaped once.
    std::u16string EncodeText(std::u16string_view text) override;
    // Raw content for a name in the do-not-translate list or, when the translate-only list has names, for
    // a name not in it. A node's name is the whole tag text, so a tag with attributes matches no entry.
    MarkupNode MakeTagNode(std::uint32_t position, const std::u16string& name, bool end) override;
    // The XML parser; the document text is not kept.
    void Parse(const std::u16string& documentText) override;

private:
    void ReadCommentSettings(std::u16string_view comment);

    std::vector<std::u16string> doNotTranslate_;
    std::vector<std::u16string> translateOnly_;
};

}  // namespace server
