// Link addresses of HTML pages: attribute values by text search, absolute and proxy addresses.
#include "server/HtmlLinks.h"

#include "server/QueryValues.h"
#include "text/AsciiCase.h"
#include "text/URLEncoding.h"

#include <algorithm>
#include <vector>

namespace server {
namespace {

constexpr std::u16string_view kHttp = u"http://";
constexpr std::u16string_view kHttps = u"https://";
constexpr std::u16string_view kEncodedHttp = u"http%3a%2f%2f";

bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && text::EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// "mailto:", "javascript:", "ftp:" and the like: the link names its own kind of address.
bool HasOwnScheme(std::u16string_view link)
{
    // The first character must be a letter, and a character outside the scheme set ends the
    // search. "mailto:x" therefore has a scheme, while "page.htm?a=b:c" has none, because the
    // question mark comes before the colon.
    if (link.empty() || !IsAsciiLetter(link[0])) {
        return false;
    }
    for (std::size_t i = 1; i < link.size(); ++i) {
        const char16_t c = link[i];
        if (c == u':') {
            return true;
        }
        if (!IsAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.') {
            return false;
        }
    }
    return false;
}

}  // namespace

AttributeValue FindAttributeValue(std::u16string_view attributes, std::u16string_view name)
{
    // The search runs on lower-case copies, but the value is cut from the original text so that
    // its case survives. The name has to include the equals sign: for HREF="X.htm" and "href=",
    // the position is 6 and the value X.htm.
    const std::u16string lowered = text::AsciiLowerCopy(attributes);
    const std::u16string key = text::AsciiLowerCopy(name);
    std::size_t at = 0;
    for (std::size_t from = 0;; from = at + 1) {
        at = lowered.find(key, from);
        if (at == std::u16string::npos) {
            return {};
        }
        // "href=" is not the end of "data-href=".
        if (at == 0 || IsBlank(lowered[at - 1]) || lowered[at - 1] == u'"' || lowered[at - 1] == u'\'') {
            // A quote in front of the name is accepted as well, for attributes written without a
            // blank between them, as in class="a"href="b".
            break;
        }
    }
    AttributeValue found;
    std::size_t start = at + key.size();
    std::size_t end = start;
    if (start < attributes.size() && (attributes[start] == u'"' || attributes[start] == u'\'')) {
        found.quote = attributes[start];
        ++start;
        end = attributes.find(found.quote, start);
        if (end == std::u16string_view::npos) {
            // A quote that is never closed lets the value run to the end of the attributes.
            end = attributes.size();
        } else if (end > start && attributes[end - 1] == u'\\') {
            --end;  // a quote written for a script: \"
        }
    } else {
        while (end < attributes.size() && !IsBlank(attributes[end]) && attributes[end] != u'>') {
            ++end;
        }
    }
    found.position = start;
    found.value = std::u16string(attributes.substr(start, end - start));
    return found;
}

std::u16string AbsoluteAddress(std::u16string_view linkText, std::u16string_view baseText)
{
    std::u16string link = text::URLDecodeW(linkText);
    const std::u16string base = text::URLDecodeW(baseText);
    if (StartsWithIgnoreCase(link, kHttp) || StartsWithIgnoreCase(link, kHttps) || HasOwnScheme(link) ||
        link.starts_with(u'#')) {
        return link;
    }
    // A page reached over https keeps https in its links.
    std::u16string_view scheme = kHttp;
    std::size_t hostStart = 0;
    if (StartsWithIgnoreCase(base, kHttp)) {
        hostStart = kHttp.size();
    } else if (StartsWithIgnoreCase(base, kEncodedHttp)) {
        hostStart = kEncodedHttp.size();
    } else if (StartsWithIgnoreCase(base, kHttps)) {
        hostStart = kHttps.size();
        scheme = kHttps;
    }
    if (link.starts_with(u"//")) {
        return std::u16string(scheme.substr(0, scheme.size() - 2)) + link;
    }
    std::size_t hostEnd = base.find(u'/', hostStart);
    if (hostEnd == std::u16string::npos) {
        hostEnd = base.size();
    }

    std::size_t cut = hostEnd;
    if (!link.starts_with(u'/')) {
        const std::size_t last = base.rfind(u'/');
        if (last != std::u16string::npos && last > hostEnd) {
            cut = last;
        }
        std::size_t levels = 0;
        // Each counted level has matched three characters, so the offset cannot pass the end of
        // the link, where substr would throw.
        while (std::u16string_view(link).substr(levels * 3).starts_with(u"../")) {
            ++levels;
        }
        if (levels > 0) {
            link.erase(0, levels * 3);
            // The directories of the base up to the cut; each "../" goes one of them further up.
            std::vector<std::size_t> slashes;
            for (std::size_t at = base.find(u'/', hostEnd); at != std::u16string::npos && at <= cut;
                 at = base.find(u'/', at + 1)) {
                slashes.push_back(at);
            }
            if (!slashes.empty()) {
                const std::size_t index = slashes.size() - 1;
                cut = slashes[index >= levels ? index - levels : 0];
            }
        }
    }
    std::u16string result = std::u16string(scheme) + base.substr(hostStart, cut - hostStart);
    // The cut leaves out the slash it stands on, so one is put back unless the link starts with
    // its own.
    if (!result.ends_with(u'/') && !link.starts_with(u'/')) {
        result += u'/';
    }
    return result + link;
}

std::u16string ProxyAddress(std::u16string_view absoluteLink, std::u16string_view pageRequest,
                            std::u16string_view serverAddress)
{
    int position = -1;
    const std::u16string value = FindQueryValue(u"uXrl=", pageRequest, position, u"");
    // A page request without this parameter has no place for the link, which is then returned as
    // it is, without the server address.
    if (position < 0) {
        return std::u16string(absoluteLink);
    }
    // A link that already contains an encoded slash, in either case, is inserted unchanged, since
    // encoding it again would turn its percent signs into "%25". The rest of the page request is
    // kept around the replaced value.
    const bool encoded = text::AsciiLowerCopy(absoluteLink).find(u"%2f") != std::u16string::npos;
    std::u16string request(pageRequest);
    request.replace(static_cast<std::size_t>(position), value.size(),
                    encoded ? std::u16string(absoluteLink) : text::URLEncodeW(absoluteLink));
    return std::u16string(serverAddress) + request;
}

std::u16string ValueForAttribute(std::u16string_view value, char16_t quote)
{
    std::u16string safe;
    safe.reserve(value.size());
    for (char16_t c : value) {
        // Inside quotes just the same quote would end the value; without quotes a blank, a closing
        // angle bracket or either quote is replaced. With a double quote as delimiter, a"b becomes
        // a%22b, and without one, "a b" becomes a%20b.
        const bool ends = quote != 0 ? c == quote : (IsBlank(c) || c == u'>' || c == u'"' || c == u'\'');
        if (!ends) {
            safe += c;
            continue;
        }
        static constexpr char16_t kHex[] = u"0123456789abcdef";
        safe += u'%';
        safe += kHex[(c >> 4) & 0xF];
        safe += kHex[c & 0xF];
    }
    return safe;
}

}  // namespace server
