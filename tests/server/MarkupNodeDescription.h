// A short text for a list of markup nodes, for the document parser tests.
#pragma once

#include "server/MarkupNode.h"

#include <string>
#include <string_view>
#include <vector>

namespace server::testing {

// Non-ASCII characters as "?".
inline std::string NarrowForTest(std::u16string_view text)
{
    std::string narrow;
    for (char16_t c : text) {
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return narrow;
}

// "name[attributes]{raw content text}@position" per node, "/" in front of end nodes, "!" after nodes whose
// content is not translated.
inline std::string DescribeNodes(const std::vector<MarkupNode>& nodes)
{
    std::string text;
    for (const MarkupNode& node : nodes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += (node.end ? "/" : "") + NarrowForTest(node.name);
        if (!node.attributes.empty()) {
            text += "[" + NarrowForTest(node.attributes) + "]";
        }
        if (!node.rawContentText.empty()) {
            text += "{" + NarrowForTest(node.rawContentText) + "}";
        }
        text += "@" + std::to_string(node.position) + (node.rawContent ? "!" : "");
    }
    return text;
}

}  // namespace server::testing
