// Making and rendering markup nodes.
#include "server/MarkupNode.h"

#include <utility>

namespace server {

// Builds one piece of markup and writes it back as text. The output position starts equal to the
// plain-text position and is shifted later.
MarkupNode::MarkupNode(std::uint32_t position_, std::u16string name_, bool end_, bool breaksSentence_, bool anchor_,
                       bool rawContent_)
    : name(std::move(name_)), position(position_), end(end_), breaksSentence(breaksSentence_), anchor(anchor_),
      rawContent(rawContent_), newPosition(position_)
{
}

std::u16string Render(const MarkupNode& node)
{
    // Tested first, so it overrides tagForm and end.
    if (node.verbatim) {
        return node.name + node.attributes;
    }
    if (!node.tagForm) {
        const bool group = node.name == u"{" || node.name == u"}";
        return (group ? u"" : u"\\") + node.name + node.attributes;
    }
    if (node.end) {
        // The start node has already written "<br/>" in full.
        if (node.selfClosing) {
            return std::u16string();
        }
        return node.rawContentText + u"</" + node.name + u">";
    }
    return u"<" + node.name + node.attributes + (node.selfClosing ? u"/>" : u">");
}

}  // namespace server
