// One piece of markup of a translated document, at a position of the document's plain text.
#pragma once

#include <cstdint>
#include <string>

namespace server {

struct MarkupNode {
    // Angle-bracket markup; the parser sets the other flags it needs afterwards.
    MarkupNode(std::uint32_t position, std::u16string name, bool end, bool breaksSentence, bool anchor,
               bool rawContent);

    std::u16string name;  // tag name, "!--", "![cdata["; a control word, "{" or "}"
    std::uint32_t position = 0;  // plain-text length when the node was made
    std::u16string attributes;  // from the blank after the name up to ">"; comment content; control parameter
    bool tagForm = true;  // false for control words and groups
    bool end = false;
    bool breaksSentence = false;
    bool anchor = false;
    bool rawContent = false;  // the element's content is kept untranslated
    bool closed = false;      // a start tag whose end tag was found
    bool verbatim = false;    // renders as name and attributes, without brackets
    bool selfClosing = false;  // written "<name/>": the start node keeps the "/", the end node renders nothing
    std::u16string rawContentText;  // on the end node of a raw-content element: its content
    std::uint32_t newPosition = 0;  // position in the output text
};

// The node's text in the rebuilt document.
std::u16string Render(const MarkupNode& node);

}  // namespace server
