// The HTML markup parser: a state machine that splits markup from text, fed the document in any number of pieces.
#pragma once

#include "server/MarkupNode.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class HtmlMarkupParser {
public:
    // Classifies a tag: the node for a start or end tag of that name at a plain-text position.
    using MakeTagNodeFunction = std::function<MarkupNode(std::uint32_t position, const std::u16string& name, bool end)>;
    // Keeps a long parse's client connection alive.
    using KeepAliveFunction = std::function<void()>;

    // Appends to nodes and plainText. With lineBreakBlank a line break between two words becomes one blank.
    HtmlMarkupParser(std::vector<MarkupNode>& nodes, std::u16string& plainText, bool lineBreakBlank,
                     MakeTagNodeFunction makeTagNode, KeepAliveFunction keepAlive);

    // Parses the next piece; a tag or entity may run across pieces.
    void Feed(std::u16string_view piece);
    // Ends the document: pending text reaches the plain text, an open comment becomes a comment node.
    void Finish();

    // Keep-alive checks are made before every character whose index in the document is a multiple of this.
    static constexpr std::uint64_t kKeepAliveInterval = 8001;

private:
    enum class State { Text, AfterOpen, TagName, Attributes, EndTagName, Comment, CData, RawContent };

    void Step(char16_t c);
    void TextCharacter(char16_t c);
    void TagNameCharacter(char16_t c);
    void ClosedSection(char16_t c, std::u16string_view closingMark, const char16_t* nodeName);
    void RawContentCharacter(char16_t c);
    void FlushText();
    void CompleteStartTag(bool withAttributes);
    void CompleteEndTag();
    std::uint32_t Position() const { return static_cast<std::uint32_t>(plainText_.size()); }

    std::vector<MarkupNode>& nodes_;
    std::u16string& plainText_;
    bool lineBreakBlank_;
    MakeTagNodeFunction makeTagNode_;
    KeepAliveFunction keepAlive_;

    State state_ = State::Text;
    std::u16string text_;
    std::u16string tagName_;
    std::u16string attributes_;
    int nesting_ = 0;
    bool pendingBlank_ = false;
    std::uint64_t index_ = 0;
};

}  // namespace server
