// HTML page preparation by search in a lower-cased copy of the page, with the changes made in the page.
#include "text/HTMLPreparation.h"

#include "text/AsciiCase.h"
#include "text/ElementReading.h"
#include "text/URLEncoding.h"
#include "text/XMLEscaping.h"

#include <exception>

namespace text {
namespace {

constexpr std::u16string_view kHttp = u"http://";
constexpr std::u16string_view kHttps = u"https://";
constexpr std::u16string_view kUtf8Meta = u"<meta content=\"text/html; charset=UTF-8\" http-equiv=\"Content-Type\">";

constexpr auto npos = std::u16string_view::npos;

// The first start of the named tag ("<head") at or after from, as a whole name: "<head" is not found
// in "<header".
std::size_t FindTagStart(std::u16string_view lowered, std::u16string_view tagStart, std::size_t from)
{
    // A hit that is only the beginning of a longer name restarts the search one character on: in
    // "<header><head>" the hit at 0 is followed by "e", and the next one, at 8, is returned.
    while (from <= lowered.size()) {
        const std::size_t at = lowered.find(tagStart, from);
        if (at == npos) {
            return npos;
        }
        const std::size_t next = at + tagStart.size();
        // A tag cut off by the end of the text counts as found; this test also keeps the switch
        // from reading past the end.
        if (next == lowered.size()) {
            return at;
        }
        switch (lowered[next]) {
        case u'>': case u'/': case u' ': case u'\t': case u'\r': case u'\n': case u'\f':
            return at;
        default:
            from = at + 1;
        }
    }
    return npos;
}

bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool EndsCharsetValue(char16_t c)
{
    // In charset=iso-8859-1"> the value ends at the quote, after 10 characters.
    return c == u' ' || c == u'"' || c == u'\'' || c == u'>';
}

}  // namespace

std::u16string GetBaseURL(std::u16string_view address, char16_t marker)
{
    std::u16string url = URLDecodeW(address);
    std::size_t schemeEnd = kHttp.size();
    if (StartsWithIgnoreCase(url, kHttps)) {
        schemeEnd = kHttps.size();
    } else if (!StartsWithIgnoreCase(url, kHttp)) {
        url.insert(0, kHttp);
    }
    const std::size_t slash = url.rfind(u'/');
    if (slash != std::u16string::npos && slash >= schemeEnd && url.find(marker, slash) != std::u16string::npos) {
        url.resize(slash + 1);
    }
    return url;
}

std::u16string FindBaseHref(std::u16string_view page, bool keepCase)
{
    std::u16string lowered;
    // With keepCase the caller must pass a page that is already in lower case, as InsertBaseHref
    // does, since the tag search compares exactly. Otherwise the address returned is in lower
    // case.
    if (!keepCase) {
        lowered = AsciiLowerCopy(page);
        page = lowered;
    }
    const std::size_t base = FindTagStart(page, kBaseTagStart, 0);
    if (base == npos) {
        return {};
    }
    const std::size_t afterBase = base + kBaseTagStart.size();
    const std::size_t close = page.find(u'>', afterBase);
    const std::size_t href = page.find(kHrefStart, afterBase);
    // An href that starts behind the end of the base tag belongs to another element.
    if (close == npos || href == npos || href > close) {
        return {};
    }
    const std::size_t start = href + kHrefStart.size();
    std::size_t end = page.find(u'"', start);
    // Without a closing quote inside the tag the value runs up to the ">". A backslash right
    // before the quote is left off, and end > start keeps that test within the value.
    if (end == npos || end > close) {
        end = close;
    } else if (end > start && page[end - 1] == u'\\') {
        --end;
    }
    return std::u16string(page.substr(start, end - start));
}

std::u16string InsertBaseHref(std::u16string& page, std::u16string_view address)
{
    // ASCII lower-casing keeps the length, so positions found in the copy hold in the page. The
    // copy is not updated, which works because at most one insertion follows.
    const std::u16string lowered = AsciiLowerCopy(page);
    if (std::u16string own = FindBaseHref(lowered, true); !own.empty()) {
        return own;
    }
    const std::u16string base = GetBaseURL(address, u'?');
    // The address comes from the client: escaped, it cannot close the attribute or add markup.
    std::u16string tag = u"<base href=\"" + EscapeAttributeValue(base) + u"\">\n";

    const std::size_t head = FindTagStart(lowered, u"<head", 0);
    const std::size_t headEnd = lowered.find(u"</head>", head == npos ? 0 : head);
    const std::size_t body = FindTagStart(lowered, u"<body", headEnd == npos ? 0 : headEnd);
    // With no head, or one that starts behind the body, a new head goes in before the body, or at
    // the front if there is no body.
    if (head == npos || (body != npos && head > body)) {
        page.insert(body == npos ? 0 : body, u"<head>\n" + tag + u"</head>\n");
    } else if (headEnd != npos) {
        // Before the first link of the head, so that the links resolve against the base.
        const std::size_t link = FindTagStart(lowered, u"<link", 0);
        page.insert(link != npos && link < headEnd ? link : headEnd, tag);
    }
    // Returned even if no tag went in, as for a head without an end tag.
    return base;
}

void ForceUTF8Meta(std::u16string& page, std::u16string& declaredCharset)
{
    try {
        // Searches use this copy and edits go to both texts, so that their positions stay equal.
        std::u16string lowered = AsciiLowerCopy(page);
        const std::size_t html = FindTagStart(lowered, u"<html", 0);
        if (html == npos) {
            return;
        }
        // A page that writes its markup from a script is left to the script.
        if (html >= 10 && std::u16string_view(lowered).substr(html - 7, 7) == u"write('") {
            return;
        }
        const std::size_t head = FindTagStart(lowered, u"<head", html);
        if (head == npos) {
            const std::size_t htmlTag = lowered.find(u"<html>");
            std::u16string newHead = u"<head>" + std::u16string(kUtf8Meta) + u"</head>\n";
            page.insert(htmlTag == npos ? 0 : htmlTag + 6, newHead);
            return;
        }
        std::size_t body = FindTagStart(lowered, u"<body", head);
        // The body start is the limit for the replacements, so without a body nothing is changed.
        if (body == npos) {
            return;
        }
        static constexpr std::u16string_view kCharset = u"charset=";
        std::size_t from = head;
        for (;;) {
            const std::size_t charset = lowered.find(kCharset, from);
            if (charset == npos || charset >= body) {
                break;
            }
            std::size_t valueStart = charset + kCharset.size();
            // Steps over an opening quote, as in charset="utf-8".
            if (valueStart < lowered.size() && (lowered[valueStart] == u'"' || lowered[valueStart] == u'\'')) {
                ++valueStart;
            }
            std::size_t valueEnd = valueStart;
            while (valueEnd < lowered.size() && !EndsCharsetValue(lowered[valueEnd])) {
                ++valueEnd;
            }
            const std::size_t length = valueEnd - valueStart;
            // The first declaration wins, and a value the caller passed in is kept. It is read
            // from the page, before the replacement, to keep its spelling.
            if (declaredCharset.empty()) {
                declaredCharset = StripQuotes(std::u16string_view(page).substr(valueStart, length));
            }
            page.replace(valueStart, length, u"UTF-8");
            lowered.replace(valueStart, length, u"utf-8");
            // The body start moves with the edit: replacing the 10 characters of "iso-8859-1" by
            // the 5 of "UTF-8" moves it back by 5.
            body = body + 5 - length;
            from = valueStart + 5;
        }
        // head is still valid, since the replacements all lie behind it. The 5 is the length of
        // "<head", so the search covers the rest of that tag, attributes included.
        const std::size_t headTagEnd = lowered.find(u'>', head + 5);
        if (headTagEnd != npos) {
            page.insert(headTagEnd + 1, std::u16string(kUtf8Meta) + u"\n");
        }
    } catch (const std::exception&) {
        // A failed string operation leaves the page with the changes made so far.
    }
}

}  // namespace text
