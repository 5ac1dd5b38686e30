// The states of the XML markup parser and what each does with the next character.
#include "server/XmlMarkupParser.h"

#include "text/XMLEscaping.h"

#include <utility>

namespace server {
namespace {

constexpr std::size_t kBufferReserve = 1000;
constexpr std::u16string_view kCommentMark = u"!--";
constexpr std::u16string_view kCDataMark = u"![CDATA[";

bool EndsWith(std::u16string_view text, std::u16string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool StartsWith(std::u16string_view text, std::u16string_view head)
{
    return text.substr(0, head.size()) == head;
}

// The mark that opens a construct again inside it (after "<"), the mark before its closing ">" (empty: any
// ">"), and the name of its opening node.
struct ConstructMarks {
    std::u16string_view opening;
    std::u16string_view closing;
    const char16_t* nodeName;
};

ConstructMarks MarksOf(int kind)
{
    static constexpr ConstructMarks marks[] = {
        {u"<?", u"?", u"<?"},
        {u"<!--", u"--", u"<!--"},
        {u"<![CDATA[", u"]]", u"<![CDATA["},
        {u"<!", u"", u"<!"},
    };
    return marks[kind];
}

// The "encoding=" attribute of an XML declaration: the text is sent on in another encoding.
void RemoveEncodingDeclaration(std::u16string& text)
{
    constexpr std::u16string_view attribute = u"encoding=\"";
    const std::size_t at = text.find(attribute);
    if (at == std::u16string::npos) {
        return;
    }
    const std::size_t close = text.find(u'"', at + attribute.size());
    if (close != std::u16string::npos) {
        text.erase(at, close + 1 - at);
    }
}

}  // namespace

XmlMarkupParser::XmlMarkupParser(std::vector<MarkupNode>& nodes, std::u16string& plainText,
                                 MakeTagNodeFunction makeTagNode, CommentFunction onComment)
    : nodes_(nodes), plainText_(plainText), makeTagNode_(std::move(makeTagNode)), onComment_(std::move(onComment))
{
    text_.reserve(kBufferReserve);
    tag_.reserve(kBufferReserve);
}

void XmlMarkupParser::Feed(std::u16string_view piece)
{
    for (char16_t c : piece) {
        Step(c);
    }
}

void XmlMarkupParser::Step(char16_t c)
{
    switch (state_) {
    case State::Text:
        if (c == u'<') {
            FlushText();
            tag_.clear();
            state_ = State::Tag;
        } else {
            text_ += c;
        }
        return;
    case State::Tag:
        TagCharacter(c);
        return;
    case State::Bang:
        BangCharacter(c);
        return;
    case State::Construct:
        ConstructCharacter(c);
        return;
    }
}

void XmlMarkupParser::TagCharacter(char16_t c)
{
    if (tag_.empty() && c == u'?') {
        BeginConstruct(Construct::ProcessingInstruction);
    } else if (tag_.empty() && c == u'!') {
        bang_ = u"!";
        state_ = State::Bang;
    } else if (c == u'>') {
        CompleteTag();
    } else {
        tag_ += c;
    }
}

// "<!" opens a comment, a CDATA section (exact case) or any other declaration; the characters are held
// until they can only be one of them.
void XmlMarkupParser::BangCharacter(char16_t c)
{
    bang_ += c;
    if (bang_ == kCommentMark) {
        BeginConstruct(Construct::Comment);
    } else if (bang_ == kCDataMark) {
        BeginConstruct(Construct::CData);
    } else if (!StartsWith(kCommentMark, bang_) && !StartsWith(kCDataMark, bang_)) {
        BeginConstruct(Construct::Declaration);
        const std::u16string held = bang_.substr(1);
        for (char16_t h : held) {
            ConstructCharacter(h);
        }
    }
}

void XmlMarkupParser::BeginConstruct(Construct kind)
{
    construct_ = kind;
    constructText_.clear();
    depth_ = 1;
    state_ = State::Construct;
}

// The text ends at the ">" that closes the construct and every one opened again inside it.
void XmlMarkupParser::ConstructCharacter(char16_t c)
{
    const ConstructMarks marks = MarksOf(static_cast<int>(construct_));
    if (c == u'>' && EndsWith(constructText_, marks.closing)) {
        if (--depth_ == 0) {
            CompleteConstruct(true);
            return;
        }
    }
    constructText_ += c;
    if (EndsWith(constructText_, marks.opening)) {
        ++depth_;
    }
}

void XmlMarkupParser::CompleteConstruct(bool terminated)
{
    const ConstructMarks marks = MarksOf(static_cast<int>(construct_));
    if (construct_ == Construct::ProcessingInstruction) {
        RemoveEncodingDeclaration(constructText_);
    } else if (construct_ == Construct::Comment && onComment_) {
        onComment_(constructText_);
    }
    EmitPendingRaw();
    MarkupNode opening = makeTagNode_(Position(), marks.nodeName, false);
    opening.attributes = std::move(constructText_);
    opening.rawContent = true;
    opening.verbatim = true;
    nodes_.push_back(std::move(opening));
    // A construct cut off by the end of the document gets no ">" that was not there.
    MarkupNode closing = makeTagNode_(Position(), terminated ? u">" : u"", true);
    closing.rawContent = true;
    closing.verbatim = true;
    nodes_.push_back(std::move(closing));
    constructText_.clear();
    state_ = State::Text;
}

void XmlMarkupParser::CompleteTag()
{
    const bool end = !tag_.empty() && tag_.front() == u'/';
    if (end) {
        tag_.erase(0, 1);
    }
    MarkupNode node = makeTagNode_(Position(), tag_, end);
    node.tagForm = true;
    node.breaksSentence = true;
    if (end) {
        // The untranslated text just before an end tag is written out in front of it.
        node.rawContentText = std::move(pendingRaw_);
        pendingRaw_.clear();
        if (!open_.empty()) {
            open_.pop_back();
        }
        nodes_.push_back(std::move(node));
    } else {
        // "<name/>" holds nothing and leaves the enclosing element open.
        const bool selfClosing = !tag_.empty() && tag_.back() == u'/';
        AppendNode(std::move(node));
        if (!selfClosing) {
            open_.push_back(nodes_.size() - 1);
        }
    }
    state_ = State::Text;
}

// Text inside an element whose content is not translated is kept as written; any other text is decoded
// into the plain text.
void XmlMarkupParser::FlushText()
{
    if (text_.empty()) {
        return;
    }
    if (!open_.empty() && nodes_[open_.back()].rawContent) {
        pendingRaw_ += text_;
    } else {
        plainText_ += text::UnescapeXML(text_);
    }
    text_.clear();
}

// Untranslated text followed by anything but an end tag becomes a verbatim node of its own, so that every
// run of it comes back in its place.
void XmlMarkupParser::EmitPendingRaw()
{
    if (pendingRaw_.empty()) {
        return;
    }
    MarkupNode node(Position(), std::u16string(), false, true, false, true);
    node.verbatim = true;
    node.attributes = std::move(pendingRaw_);
    pendingRaw_.clear();
    nodes_.push_back(std::move(node));
}

void XmlMarkupParser::AppendNode(MarkupNode node)
{
    EmitPendingRaw();
    nodes_.push_back(std::move(node));
}

void XmlMarkupParser::Finish()
{
    switch (state_) {
    case State::Text:
        FlushText();
        break;
    case State::Tag: {
        // An unfinished tag is kept as written and is not translated.
        MarkupNode node(Position(), u"<", false, true, false, true);
        node.verbatim = true;
        node.attributes = std::move(tag_);
        AppendNode(std::move(node));
        break;
    }
    case State::Bang:
        BeginConstruct(Construct::Declaration);
        constructText_ = bang_.substr(1);
        CompleteConstruct(false);
        break;
    case State::Construct:
        CompleteConstruct(false);
        break;
    }
    EmitPendingRaw();
    text_.clear();
    tag_.clear();
    state_ = State::Text;
}

}  // namespace server
