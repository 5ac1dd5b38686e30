// Element, attribute and envelope text.
#include "text/XMLBuilders.h"

#include "platform/CharacterClasses.h"
#include "text/AnsiText.h"
#include "text/XMLEscaping.h"

namespace text {
namespace {

// Elements are put together as text by BuildElement, which the element and SOAP functions reach
// through thin wrappers; an envelope can also be written in two halves around separately produced
// content. Values and ready-made attribute text go in unchanged, so callers must escape them first
// or pass markup on purpose. MakeAttributeList repairs names and escapes values, and its result
// fits the attributes parameter.
void AppendQualified(std::u16string& out, std::u16string_view prefix, std::u16string_view tag)
{
    if (!prefix.empty()) {
        out += prefix;
        out += u':';
    }
    out += tag;
}

std::u16string BuildElement(std::u16string_view tag, const std::u16string_view* attributes,
                            std::u16string_view value, std::u16string_view prefix)
{
    std::u16string out;
    out.reserve(2 * (prefix.size() + tag.size()) + value.size() + (attributes ? attributes->size() : 0) + 8);
    out += u'<';
    AppendQualified(out, prefix, tag);
    // A null pointer means no attribute part, while an empty list still writes the blank after the
    // tag name.
    if (attributes != nullptr) {
        out += u' ';
        out += *attributes;
    }
    out += u'>';
    out += value;
    out += u"</";
    AppendQualified(out, prefix, tag);
    out += u">\n";
    return out;
}

}  // namespace

std::u16string MakeElement(std::u16string_view tag, std::u16string_view value, std::u16string_view prefix)
{
    return BuildElement(tag, nullptr, value, prefix);
}

std::string MakeElementA(std::string_view tag, std::string_view value, std::string_view prefix)
{
    return WideToAnsi(MakeElement(AnsiToWide(tag), AnsiToWide(value), AnsiToWide(prefix)));
}

std::u16string MakeBoolElement(std::u16string_view tag, bool flag, std::u16string_view prefix)
{
    return MakeElement(tag, flag ? u"1" : u"0", prefix);
}

std::u16string MakeElementWithAttributes(std::u16string_view tag, std::u16string_view attributes,
                                         std::u16string_view value, std::u16string_view prefix)
{
    return BuildElement(tag, &attributes, value, prefix);
}

std::u16string MakeSOAPBody(std::u16string_view attributes, std::u16string_view value)
{
    return MakeElementWithAttributes(kBodyTag, attributes, value, kSoapPrefix);
}

std::u16string MakeSOAPEnvelope(std::u16string_view attributes, std::u16string_view value)
{
    return MakeElementWithAttributes(kEnvelopeTag, attributes, value, kSoapPrefix);
}

std::u16string BeginSOAPEnvelope()
{
    // An XML declaration must be the very first thing in a document, so nothing may be put before
    // this text.
    std::u16string out(kXmlDeclaration);
    out += u"<SOAP:Envelope ";
    out += kSoapNamespaces;
    out += u">";
    out += kLineEnd;
    out += u"<SOAP:Body>";
    out += kLineEnd;
    return out;
}

std::u16string EndSOAPEnvelope()
{
    // Body closes before Envelope, the reverse of the order in BeginSOAPEnvelope; the two texts
    // must be used as a pair.
    std::u16string out(u"</SOAP:Body>");
    out += kLineEnd;
    out += u"</SOAP:Envelope>";
    out += kLineEnd;
    return out;
}

std::u16string MakeXMLName(std::u16string_view text)
{
    std::u16string name(text);
    std::size_t i = 0;
    // A leading slash stays in place and does not count as the first character: "/1a b" becomes
    // "/Xa-b".
    if (i < name.size() && name[i] == u'/') {
        ++i;
    }
    bool first = true;
    while (i < name.size()) {
        // A surrogate pair is one character to classify and two code units to replace.
        char32_t codePoint = name[i];
        std::size_t units = 1;
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (name[i + 1] - 0xDC00);
            units = 2;
        }
        const bool letter = platform::IsLetter(codePoint);
        if (first ? !letter : !(letter || platform::IsDigit(codePoint))) {
            // Both units of a pair are overwritten, so the length never changes and no half of the
            // pair is left behind.
            for (std::size_t k = 0; k < units; ++k) {
                name[i + k] = first ? u'X' : u'-';
            }
        }
        first = false;
        i += units;
    }
    return name;
}

std::u16string MakeAttributeList(const std::map<std::u16string, std::u16string>& attributes)
{
    std::u16string out;
    // The map yields its names in sorted order, so the same attributes give the same text whatever
    // order they were added in.
    for (const auto& [name, value] : attributes) {
        if (!out.empty()) {
            out += u' ';
        }
        out += MakeXMLName(name);
        out += u"=\"";
        out += EscapeAttributeValue(value);
        out += u'"';
    }
    return out;
}

}  // namespace text
