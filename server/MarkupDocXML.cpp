// The XML document: element lists from the request and from comments, tag classes, parsing and output escaping.
#include "server/MarkupDocXML.h"

#include "server/XmlMarkupParser.h"
#include "text/AsciiCase.h"
#include "text/XMLEscaping.h"

#include <algorithm>

namespace server {
namespace {

// Parses XML into nodes and plain text while deciding which elements stay untranslated. Two name
// lists drive that decision: the constructor fills them from request options, and
// ReadCommentSettings adds to them while the parser runs. MakeTagNode consults the lists for each
// tag as it is met, so a setting in a comment has no effect on nodes already made. Both sources go
// through AddNames and SplitIntoList, which expect a value that still carries its closing
// character.
constexpr std::u16string_view kDoNotTranslateSetting = u"HGX_DoNotTranslate=\"";
constexpr std::u16string_view kTranslateOnlySetting = u"HGX_DoTranslateOnly=\"";

// Each name as given and with "/" in front; the value ends with the character that closes it.
void AddNames(std::vector<std::u16string>& list, std::u16string_view closedValue)
{
    SplitIntoList(list, closedValue, u"", u',');
    SplitIntoList(list, closedValue, u"/", u',');
}

// Every run of blanks after "<" and then every run before ">" taken out: the result of replacing "< " and
// " >" until none is left, in one pass each.
std::u16string TightenBrackets(std::u16string_view text)
{
    std::u16string opened;
    opened.reserve(text.size());
    for (char16_t c : text) {
        // A dropped blank leaves "<" as the last character, so the whole run after it goes: "<  b"
        // becomes "<b".
        if (c == u' ' && !opened.empty() && opened.back() == u'<') {
            continue;
        }
        opened += c;
    }
    std::u16string closed;
    closed.reserve(opened.size());
    for (char16_t c : opened) {
        if (c == u'>') {
            while (!closed.empty() && closed.back() == u' ') {
                closed.pop_back();
            }
        }
        closed += c;
    }
    return closed;
}

}  // namespace

void SplitIntoList(std::vector<std::u16string>& list, std::u16string_view text, std::u16string_view prefix,
                   char16_t separator)
{
    if (text.empty()) {
        return;
    }
    // For b,i" with a comma as separator, the first round adds "b" and moves start to 2; the
    // second finds no comma and adds "i" without the quote.
    std::size_t start = 0;
    for (;;) {
        const std::size_t separatorAt = text.find(separator, start + 1);
        if (separatorAt == std::u16string_view::npos) {
            const std::size_t end = text.size() - 1;
            std::u16string name(prefix);
            // After a trailing separator nothing is left before the last character. The check
            // keeps end - start from wrapping below zero, and the entry is then the prefix alone.
            if (start < end) {
                name += text.substr(start, end - start);
            }
            list.push_back(std::move(name));
            return;
        }
        std::u16string name(prefix);
        name += text.substr(start, separatorAt - start);
        list.push_back(std::move(name));
        start = separatorAt + 1;
    }
}

bool ContainsNoCase(const std::vector<std::u16string>& list, std::u16string_view name)
{
    return std::any_of(list.begin(), list.end(), [name](const std::u16string& entry) {
        return text::EqualsIgnoreAsciiCase(std::u16string_view(entry), name);
    });
}

MarkupDoc_XML::MarkupDoc_XML(RequestContext& connection, platform::Socket* socket) : MarkupDoc(connection, socket)
{
    // The option values have no closing quote of their own; one is added for the split to drop.
    const std::u16string doNotTranslate = connection.GetOption(u"XML_DoNotTranslateTags", u"", false);
    // An empty option must not reach AddNames: the added quote alone would split into the entries
    // "" and "/".
    if (!doNotTranslate.empty()) {
        AddNames(doNotTranslate_, doNotTranslate + u'"');
    }
    const std::u16string translateOnly = connection.GetOption(u"XML_TranslateOnlyTags", u"", false);
    // The same check matters more here, since a translate-only list holding just "" and "/" would
    // make MakeTagNode mark every ordinary element as raw content.
    if (!translateOnly.empty()) {
        AddNames(translateOnly_, translateOnly + u'"');
    }
}

MarkupNode MarkupDoc_XML::MakeTagNode(std::uint32_t position, const std::u16string& name, bool end)
{
    bool rawContent = false;
    if (!doNotTranslate_.empty()) {
        rawContent = ContainsNoCase(doNotTranslate_, name);
    }
    // This result replaces the one above, so once the translate-only list has entries, a name
    // found in both lists is translated.
    if (!translateOnly_.empty()) {
        rawContent = !ContainsNoCase(translateOnly_, name);
    }
    // Every XML tag breaks the sentence and none is an anchor. The name keeps its case because XML
    // names are case-sensitive and Render writes it back; only the list lookup ignores case.
    MarkupNode node(position, name, end, true, false, rawContent);
    node.tagForm = false;
    return node;
}

void MarkupDoc_XML::ReadCommentSettings(std::u16string_view comment)
{
    const std::pair<std::u16string_view, std::vector<std::u16string>*> settings[] = {
        {kDoNotTranslateSetting, &doNotTranslate_},
        {kTranslateOnlySetting, &translateOnly_},
    };
    for (const auto& [setting, list] : settings) {
        // Only the first occurrence of each setting in a comment is read, but one comment may
        // carry both settings.
        const std::size_t at = comment.find(setting);
        if (at == std::u16string_view::npos) {
            continue;
        }
        const std::size_t valueStart = at + setting.size();
        const std::size_t close = comment.find(u'"', valueStart);
        // A value without its closing quote is no setting.
        if (close != std::u16string_view::npos) {
            // The closing quote is passed along on purpose, as SplitIntoList drops the last
            // character; without it the last name would lose a letter.
            AddNames(*list, comment.substr(valueStart, close + 1 - valueStart));
        }
    }
}

void MarkupDoc_XML::Parse(const std::u16string& documentText)
{
    reserveSize_ = 2 * documentText.size();
    plainText_.clear();
    plainText_.reserve(documentText.size());
    // The name lists are not cleared here, so the names taken from the request options are still
    // in force when parsing starts.
    nodes_.clear();
    XmlMarkupParser parser(
        nodes_, plainText_,
        [this](std::uint32_t position, const std::u16string& name, bool end) {
            return MakeTagNode(position, name, end);
        },
        [this](std::u16string_view comment) { ReadCommentSettings(comment); });
    parser.Feed(documentText);
    parser.Finish();
}

std::u16string MarkupDoc_XML::EncodeText(std::u16string_view text)
{
    // Both patterns must occur before anything is tightened: "a < b" keeps its blanks, while "< b
    // >" becomes "<b>" before escaping.
    if (text.find(u"< ") != std::u16string_view::npos && text.find(u" >") != std::u16string_view::npos) {
        return text::EscapeXML(TightenBrackets(text), false, nullptr, true);
    }
    return text::EscapeXML(text, false, nullptr, true);
}

}  // namespace server
