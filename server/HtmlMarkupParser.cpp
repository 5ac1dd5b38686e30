// The states of the HTML markup parser and what each does with the next character.
#include "server/HtmlMarkupParser.h"

#include "text/XMLEscaping.h"

#include <utility>

namespace server {
namespace {

// Splits an HTML document, character by character, into markup nodes and the plain text between
// them. Feed passes each character to Step, which hands it to the handler of the current state;
// text, tag name and attributes gather in member buffers, so a construct may be cut anywhere
// between pieces. Text is flushed before a tag begins, because a node's position is the length of
// the plain text at that moment. Finish must follow the last Feed, or text still in the buffer is
// lost.
char16_t LowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

bool IsTagSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

bool EndsWith(std::u16string_view text, std::u16string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view tail)
{
    if (text.size() < tail.size()) {
        return false;
    }
    const std::u16string_view end = text.substr(text.size() - tail.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (LowerAscii(end[i]) != LowerAscii(tail[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The two outputs are held by reference and must outlive the parser. makeTagNode is called
// unchecked, so it must be set; keepAlive may be empty.
HtmlMarkupParser::HtmlMarkupParser(std::vector<MarkupNode>& nodes, std::u16string& plainText, bool lineBreakBlank,
                                   MakeTagNodeFunction makeTagNode, KeepAliveFunction keepAlive)
    : nodes_(nodes), plainText_(plainText), lineBreakBlank_(lineBreakBlank), makeTagNode_(std::move(makeTagNode)),
      keepAlive_(std::move(keepAlive))
{
}

void HtmlMarkupParser::Feed(std::u16string_view piece)
{
    for (char16_t c : piece) {
        // The index counts through the whole document and not per piece, so the interval holds
        // however the input is cut.
        if (index_ % kKeepAliveInterval == 0 && keepAlive_) {
            keepAlive_();
        }
        ++index_;
        Step(c);
    }
}

void HtmlMarkupParser::Finish()
{
    if (text_.empty()) {
        return;
    }
    if (state_ == State::Comment) {
        MarkupNode node = makeTagNode_(Position(), u"!--", false);
        node.attributes = std::move(text_);
        nodes_.push_back(std::move(node));
    } else {
        // Unclosed raw content or CDATA goes to the plain text here; an unfinished tag leaves
        // nothing, as its characters are not in text_.
        FlushText();
    }
    text_.clear();
}

void HtmlMarkupParser::Step(char16_t c)
{
    switch (state_) {
    case State::Text:
        TextCharacter(c);
        break;
    case State::AfterOpen:
        tagName_.clear();
        if (c == u'/') {
            state_ = State::EndTagName;
        } else {
            tagName_ += LowerAscii(c);
            state_ = State::TagName;
        }
        break;
    case State::TagName:
        TagNameCharacter(c);
        break;
    case State::Attributes:
        if (c == u'>') {
            CompleteStartTag(true);
        } else {
            attributes_ += c;
        }
        break;
    case State::EndTagName:
        if (c == u'>') {
            CompleteEndTag();
        } else {
            tagName_ += LowerAscii(c);
        }
        break;
    case State::Comment:
        ClosedSection(c, u"--", u"!--");
        break;
    case State::CData:
        ClosedSection(c, u"]]", u"![cdata[");
        break;
    case State::RawContent:
        RawContentCharacter(c);
        break;
    }
}

void HtmlMarkupParser::TextCharacter(char16_t c)
{
    if (c == u'<') {
        FlushText();
        state_ = State::AfterOpen;
        return;
    }
    if (c == u'\r' || c == u'\n') {
        // Remembered instead of written, since the next character decides: "a\nb" gives "a b",
        // while "a\n b" gets no second blank.
        pendingBlank_ = lineBreakBlank_;
        return;
    }
    if (pendingBlank_) {
        pendingBlank_ = false;
        // The word before the line break may already be in the plain text, with a tag in between.
        const std::u16string_view before = text_.empty() ? std::u16string_view(plainText_) : std::u16string_view(text_);
        if (c != u' ' && !before.empty() && before.back() != u' ') {
            text_ += u' ';
        }
    }
    text_ += c;
}

void HtmlMarkupParser::TagNameCharacter(char16_t c)
{
    if (c == u'>') {
        CompleteStartTag(false);
        return;
    }
    if (IsTagSpace(c)) {
        attributes_.assign(1, c);
        state_ = State::Attributes;
        return;
    }
    tagName_ += LowerAscii(c);
    // Tested after every character because neither a blank nor ">" has to follow the mark: "<!--x"
    // must switch state before the x.
    const bool comment = c == u'-' && tagName_ == u"!--";
    const bool cdata = c == u'[' && tagName_ == u"![cdata[";
    if (comment || cdata) {
        if (nesting_ == 0) {
            text_.clear();
        }
        ++nesting_;
        state_ = comment ? State::Comment : State::CData;
    }
}

void HtmlMarkupParser::ClosedSection(char16_t c, std::u16string_view closingMark, const char16_t* nodeName)
{
    // The two closing characters are already in the buffer and stay there, so "<!--a-->" gives a
    // node with the attributes "a--".
    if (c == u'>' && EndsWith(text_, closingMark)) {
        --nesting_;
        if (nesting_ <= 0) {
            nesting_ = 0;
            MarkupNode node = makeTagNode_(Position(), nodeName, false);
            node.attributes = std::move(text_);
            nodes_.push_back(std::move(node));
            text_.clear();
            state_ = State::Text;
            return;
        }
    }
    text_ += c;
}

void HtmlMarkupParser::RawContentCharacter(char16_t c)
{
    if (c == u'>') {
        const std::size_t markLength = tagName_.size() + 1;  // "/" and the name
        // A backslash before the slash, as in "<\/script>" inside a script string, does not close
        // the element.
        if (EndsWithNoCase(text_, u"/" + tagName_) &&
            (text_.size() == markLength || text_[text_.size() - markLength - 1] != u'\\')) {
            // Only the "</name>" is dropped from the content; a "/name" without "<" keeps what stood before.
            std::size_t cut = markLength;
            // For "x</script" the mark is 7 long and the cut 8, which leaves "x" of the 9
            // characters.
            if (text_.size() > markLength && text_[text_.size() - markLength - 1] == u'<') {
                ++cut;
            }
            MarkupNode node = makeTagNode_(Position(), tagName_, true);
            node.rawContentText = text_.substr(0, text_.size() - cut);
            nodes_.push_back(std::move(node));
            text_.clear();
            state_ = State::Text;
            return;
        }
    }
    text_ += c;
}

void HtmlMarkupParser::FlushText()
{
    if (!text_.empty()) {
        // Decoded as a whole run, so an entity cut between two pieces is complete by now.
        plainText_ += text::UnescapeXML(text_);
        text_.clear();
    }
}

void HtmlMarkupParser::CompleteStartTag(bool withAttributes)
{
    // A slash counts only directly after the name: "<br/>" arrives as "br/", while in "<br />" it
    // stays in the attributes.
    const bool selfClosing = !tagName_.empty() && tagName_.back() == u'/';
    if (selfClosing) {
        tagName_.pop_back();
    }
    MarkupNode node = makeTagNode_(Position(), tagName_, false);
    if (withAttributes) {
        node.attributes = attributes_;
    }
    node.selfClosing = selfClosing;
    const bool rawContent = node.rawContent;
    nodes_.push_back(std::move(node));
    attributes_.clear();
    text_.clear();
    if (selfClosing) {
        // Adds the matching end node, so a self-closing tag yields two nodes; the flag set next
        // goes to the end node, now the last one.
        CompleteEndTag();
        nodes_.back().selfClosing = true;
        return;
    }
    state_ = rawContent ? State::RawContent : State::Text;
}

void HtmlMarkupParser::CompleteEndTag()
{
    // Searched backwards so that the innermost open start tag is closed: in "<b><b></b>" the
    // second one. Without a match the end node is still added.
    for (auto node = nodes_.rbegin(); node != nodes_.rend(); ++node) {
        if (node->name == tagName_ && !node->end && !node->closed) {
            node->closed = true;
            break;
        }
    }
    nodes_.push_back(makeTagNode_(Position(), tagName_, true));
    text_.clear();
    if (keepAlive_) {
        keepAlive_();
    }
    state_ = State::Text;
}

}  // namespace server
