// HTML pages as markup documents: which tags break sentences, hold raw content or are anchors; the base
// reference; links made absolute or led back through the server.
#include "server/MarkupDocHTML.h"

#include "server/HtmlLinks.h"
#include "server/LinkServerAddress.h"
#include "text/AsciiCase.h"
#include "text/HTMLPreparation.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace server {
namespace {

// Constant tables, complete before any thread parses (no dynamic initialisation).
constexpr std::array<std::u16string_view, 4> kRawContentTags = {u"script", u"style", u"notranslate", u"head"};
constexpr std::array<std::u16string_view, 16> kSentenceBreakTags = {
    u"p",   u"br",  u"li",      u"dl",         u"dd",   u"td",    u"th",    u"tr",
    u"ul",  u"div", u"pre",     u"address",    u"blockquote", u"code", u"table", u"option"};
constexpr std::array<std::u16string_view, 2> kPopupPrefixes = {u"javascript:CNN_openPopup('",
                                                              u"javascript:LaunchVideo('"};
constexpr std::u16string_view kNoLinksTag = u"notranslatinglinks";
constexpr std::u16string_view kAdPopupMark = u"document.adPopupFile = '";
constexpr std::u16string_view kLockMark = u"lck='";

// An address of a page on the web, as the server can fetch and translate it.
bool IsPageAddress(std::u16string_view address)
{
    const std::u16string lowered = text::AsciiLowerCopy(address.substr(0, 8));
    return lowered.starts_with(u"http://") || lowered.starts_with(u"https://");
}

template <std::size_t N>
bool IsListed(const std::array<std::u16string_view, N>& list, std::u16string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The two repairs of a page script that would open advertising windows on the server's address.
void RepairScript(std::u16string& script)
{
    std::size_t at = script.find(kAdPopupMark);
    if (at != std::u16string::npos) {
        const std::size_t value = at + kAdPopupMark.size();
        const std::size_t end = script.find(u"';", value);
        // The value goes; its closing quote stays, so the script still parses.
        if (end != std::u16string::npos && value < script.size() && script[value] == u'/') {
            script.erase(value, end - value);
        }
    }
    at = script.find(kLockMark);
    if (at != std::u16string::npos) {
        const std::size_t value = at + kLockMark.size();
        const std::size_t end = script.find(u'\'', value);
        if (end != std::u16string::npos) {
            script.erase(value, end - value);
        }
    }
}

// Every "href=" value of the text made absolute, searching on after each value.
void MakeHrefsAbsolute(std::u16string& text, const std::u16string& baseAddress)
{
    for (std::size_t from = 0; from < text.size();) {
        const AttributeValue href = FindAttributeValue(std::u16string_view(text).substr(from), u"href=");
        if (!href.Present()) {
            break;
        }
        const std::size_t at = from + href.position;
        const std::u16string address = AbsoluteAddress(href.value, baseAddress);
        if (!IsPageAddress(address)) {
            from = at + href.value.size();
            continue;
        }
        const std::u16string absolute = ValueForAttribute(address, href.quote);
        if (absolute != href.value) {
            text.replace(at, href.value.size(), absolute);
        }
        from = at + absolute.size();
    }
}

}  // namespace

MarkupDoc_HTML::MarkupDoc_HTML(RequestContext& connection, platform::Socket* socket, std::u16string pageRequest)
    : MarkupDoc(connection, socket), pageRequest_(std::move(pageRequest))
{
}

MarkupNode MarkupDoc_HTML::MakeTagNode(std::uint32_t position, const std::u16string& name, bool end)
{
    std::u16string lowered = text::AsciiLowerCopy(name);
    const bool breaks = IsListed(kSentenceBreakTags, lowered);
    const bool anchor = lowered == u"a";
    const bool raw = IsListed(kRawContentTags, lowered);
    return MarkupNode(position, std::move(lowered), end, breaks, anchor, raw);
}

std::u16string MarkupDoc_HTML::BaseURL(std::u16string& documentText)
{
    // The page's own base reference as written: addresses are case-sensitive after the host.
    auto ownBase = [&documentText]() -> std::u16string {
        const std::u16string lowered = text::AsciiLowerCopy(documentText);
        const std::u16string href = text::FindBaseHref(lowered, true);
        if (href.empty()) {
            return {};
        }
        const std::size_t tag = lowered.find(text::kBaseTagStart);
        const std::size_t at = lowered.find(std::u16string(text::kHrefStart) + href, tag);
        return at == std::u16string::npos ? href : documentText.substr(at + text::kHrefStart.size(), href.size());
    };
    std::u16string base = ownBase();
    const std::u16string requested = connection_.GetOptionOrDefault(u"BaseRefForWebPage", u"");
    if (base.empty() && !requested.empty()) {
        base = text::InsertBaseHref(documentText, requested);
    }
    // An address carried inside another one ("http://proxy/?http://site/") names the page by the last.
    const std::size_t inner = text::AsciiLowerCopy(base).rfind(u"http://");
    if (inner != std::u16string::npos && inner != 0) {
        base.erase(0, inner);
    }
    return base;
}

void MarkupDoc_HTML::ModifyLinks(const std::u16string& baseAddress)
{
    const bool rewrite = connection_.GetBoolOption(u"ModifyWebPageLinks", false);
    const bool https = connection_.GetBoolOption(u"UseHTTPS", false);
    std::u16string serverAddress = LinkServerAddress();
    if (https && serverAddress.starts_with(u"http:")) {
        serverAddress.replace(0, 5, u"https:");
    }
    if (pageRequest_.empty()) {
        return;
    }
    int noLinksDepth = 0;
    for (MarkupNode& node : nodes_) {
        if (rewrite) {
            if (node.name == kNoLinksTag) {
                noLinksDepth += node.end ? -1 : 1;
            }
            if (node.end && node.name == u"script" && !node.rawContentText.empty()) {
                RepairScript(node.rawContentText);
                continue;
            }
        }
        if (node.end && node.name == u"head" && !node.rawContentText.empty()) {
            MakeHrefsAbsolute(node.rawContentText, baseAddress);
        }
        if (node.end || node.attributes.empty()) {
            continue;
        }
        if ((node.name == u"area" || (node.name == u"a" && rewrite)) && noLinksDepth == 0) {
            RewriteLink(node, baseAddress, serverAddress);
        } else if (node.name == u"frame" || node.name == u"iframe") {
            RewriteFrameSource(node, baseAddress, serverAddress, rewrite);
        }
    }
}

void MarkupDoc_HTML::RewriteLink(MarkupNode& node, const std::u16string& baseAddress,
                                 const std::u16string& serverAddress)
{
    const AttributeValue href = FindAttributeValue(node.attributes, u"href=");
    if (!href.Present()) {
        return;
    }
    std::u16string value = href.value;
    const auto popup = std::find_if(kPopupPrefixes.begin(), kPopupPrefixes.end(),
                                    [&value](std::u16string_view prefix) { return value.starts_with(prefix); });
    if (popup != kPopupPrefixes.end()) {
        // Only the address inside the script call's quotes changes; it stays inside them.
        const std::size_t start = popup->size();
        std::size_t end = value.find(u'\'', start);
        if (end == std::u16string::npos) {
            end = value.size();
        }
        const std::u16string absolute = AbsoluteAddress(value.substr(start, end - start), baseAddress);
        value.replace(start, end - start, ValueForAttribute(ValueForAttribute(absolute, u'\''), href.quote));
    } else {
        // Mail addresses, scripts and places in the page are not pages to translate.
        const std::u16string absolute = AbsoluteAddress(value, baseAddress);
        if (!IsPageAddress(absolute)) {
            return;
        }
        value = ValueForAttribute(ProxyAddress(absolute, pageRequest_, serverAddress), href.quote);
    }
    node.attributes.replace(href.position, href.value.size(), value);
}

void MarkupDoc_HTML::RewriteFrameSource(MarkupNode& node, const std::u16string& baseAddress,
                                        const std::u16string& serverAddress, bool rewrite)
{
    const AttributeValue source = FindAttributeValue(node.attributes, u"src=");
    if (!source.Present()) {
        return;
    }
    // Without link rewriting the frame keeps showing its own page from its own site, as the other links do.
    std::u16string address = AbsoluteAddress(source.value, baseAddress);
    if (!IsPageAddress(address)) {
        return;
    }
    if (rewrite) {
        address = ProxyAddress(address, pageRequest_, serverAddress);
    }
    node.attributes.replace(source.position, source.value.size(), ValueForAttribute(address, source.quote));
}

}  // namespace server
