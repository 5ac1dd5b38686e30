// The RTF document: control-word classes, the RTF parser over the document and RTF escapes for the translation.
#include "server/MarkupDocRTF.h"

#include "server/RtfMarkupParser.h"
#include "text/AsciiCase.h"

#include <algorithm>

namespace server {
namespace {

// Turns an RTF document into markup nodes plus plain text, and translated text back into RTF.
// Parse empties both buffers and hands them to the RTF parser, together with MakeTagNode as the
// callback that classifies control words and the language id of a right-to-left target. EncodeText
// works the other way, one character at a time, and its output is pure ASCII.
constexpr std::size_t kMaximumBufferReserve = 1000;
constexpr std::size_t kMaximumReservedNodes = 500;

bool IsSentenceBreak(std::u16string_view word)
{
    return word == u"par" || word == u"cell" || word == u"tab";
}

void AppendAscii(std::u16string& output, const std::string& ascii)
{
    for (char c : ascii) {
        output += static_cast<char16_t>(c);
    }
}

}  // namespace

int RightToLeftLanguageId(std::u16string_view language)
{
    // The match is exact: "HE" or "ar-EG" gives 0, just as a left-to-right language does.
    if (language == u"he") {
        return 1037;
    }
    if (language == u"ar") {
        return 1025;
    }
    if (language == u"fa") {
        return 1065;
    }
    return 0;
}

MarkupDoc_RTF::MarkupDoc_RTF(RequestContext& connection, platform::Socket* socket) : MarkupDoc(connection, socket) {}

MarkupNode MarkupDoc_RTF::MakeTagNode(std::uint32_t position, const std::u16string& name, bool end)
{
    const std::u16string word = text::AsciiLowerCopy(name);
    MarkupNode node(position, word, end, IsSentenceBreak(word), word == u"a", word == u"script");
    // Makes Render write "\par" instead of "<par>".
    node.tagForm = false;
    return node;
}

void MarkupDoc_RTF::Parse(const std::u16string& documentText)
{
    documentText_ = documentText;
    reserveSize_ = 2 * documentText_.size();
    plainText_.clear();
    plainText_.reserve(std::min(documentText_.size(), kMaximumBufferReserve));
    nodes_.clear();
    // Room for one node in 40 characters, so the cap of 500 is reached at 20,000 characters; past
    // that the vector grows as needed.
    nodes_.reserve(std::min(documentText_.size() / 40, kMaximumReservedNodes));
    RtfMarkupParser parser(
        nodes_, plainText_,
        [this](std::uint32_t position, const std::u16string& name, bool end) {
            return MakeTagNode(position, name, end);
        },
        RightToLeftLanguageId(connection_.targetLang));
    parser.Feed(documentText_);
    parser.Finish();
}

std::u16string MarkupDoc_RTF::EncodeText(std::u16string_view text)
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::u16string output;
    output.reserve(3 * text.size());
    for (char16_t c : text) {
        if (c == u'\\' || c == u'{' || c == u'}') {
            // Text that would read as markup.
            output += u'\\';
            output += c;
        } else if (c < 0x80) {
            output += c;
        } else if (c <= 0xFF) {
            // Two hex digits are enough up to 0xFF: 0xE9 becomes "\'e9".
            output += u"\\'";
            output += static_cast<char16_t>(kHexDigits[c >> 4]);
            output += static_cast<char16_t>(kHexDigits[c & 0xF]);
        } else {
            output += u"\\u";
            AppendAscii(output, std::to_string(static_cast<unsigned>(c)));
            output += u'?';
        }
    }
    return output;
}

}  // namespace server
