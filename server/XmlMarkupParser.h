// The XML markup parser: a state machine that splits elements, comments and declarations from text, fed in pieces.
#pragma once

#include "server/MarkupNode.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// Every element tag becomes a node that breaks sentences and renders as written ("<" name ">", the name
// being the whole tag text); processing instructions, comments, CDATA sections and declarations become a
// pair of verbatim nodes that render as written. Text inside an element classified as raw content stays
// as written and never reaches the plain text; all other text reaches it decoded.
class XmlMarkupParser {
public:
    // Classifies a tag: the node for a start or end tag of that name at a plain-text position.
    using MakeTagNodeFunction = std::function<MarkupNode(std::uint32_t position, const std::u16string& name, bool end)>;
    // Told the text of each comment before its nodes are made (the comment may change later classes).
    using CommentFunction = std::function<void(std::u16string_view commentText)>;

    // Appends to nodes and plainText.
    XmlMarkupParser(std::vector<MarkupNode>& nodes, std::u16string& plainText, MakeTagNodeFunction makeTagNode,
                    CommentFunction onComment);

    // Parses the next piece; a tag or a comment may run across pieces.
    void Feed(std::u16string_view piece);
    // Ends the document: pending text is placed, an unfinished tag or construct is kept as written.
    void Finish();

private:
    enum class State { Text, Tag, Bang, Construct };
    enum class Construct { ProcessingInstruction, Comment, CData, Declaration };

    void Step(char16_t c);
    void TagCharacter(char16_t c);
    void BangCharacter(char16_t c);
    void ConstructCharacter(char16_t c);
    void BeginConstruct(Construct kind);
    void CompleteTag();
    void CompleteConstruct(bool terminated);
    void FlushText();
    void EmitPendingRaw();
    void AppendNode(MarkupNode node);
    std::uint32_t Position() const { return static_cast<std::uint32_t>(plainText_.size()); }

    std::vector<MarkupNode>& nodes_;
    std::u16string& plainText_;
    MakeTagNodeFunction makeTagNode_;
    CommentFunction onComment_;

    State state_ = State::Text;
    Construct construct_ = Construct::Declaration;
    std::u16string text_;
    std::u16string tag_;
    std::u16string bang_;  // "!" and what follows while it may still open a comment or a CDATA section
    std::u16string constructText_;
    int depth_ = 0;
    // Untranslated text of a raw-content element, as written, waiting for the node that follows it.
    std::u16string pendingRaw_;
    // Indexes of the start nodes of the open elements, innermost last.
    std::vector<std::size_t> open_;
};

}  // namespace server
