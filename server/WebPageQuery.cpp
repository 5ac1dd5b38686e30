// Reading the query of a web-page request.
#include "server/WebPageQuery.h"

#include "server/QueryValues.h"
#include "text/URLEncoding.h"
#include "webaccess/TranslateRequest.h"

#include <initializer_list>
#include <string_view>

namespace server {
namespace {

struct FoundValue {
    std::u16string value;
    std::u16string_view key;
    int position = -1;  // just behind the key; -1 when no key gave a value
};

// The first key of the list that gives a non-empty value.
FoundValue FindFirstValue(const std::u16string& query, std::initializer_list<std::u16string_view> keys)
{
    for (std::u16string_view key : keys) {
        FoundValue found;
        found.value = FindQueryValue(key, query, found.position, u"");
        if (!found.value.empty()) {
            found.key = key;
            return found;
        }
    }
    return {};
}

// Cuts the argument whose value starts at position out of the query, with the "&" in front of it. The cut
// reaches back over the whole key name, so a longer key that ends in the key searched for leaves nothing.
void CutArgument(std::u16string& query, const FoundValue& found)
{
    std::size_t start = static_cast<std::size_t>(found.position) - found.key.size();
    while (start > 0 && query[start - 1] != u'&' && query[start - 1] != u'?') {
        --start;
    }
    if (start > 0 && query[start - 1] == u'&') {
        --start;
    }
    const std::size_t end = static_cast<std::size_t>(found.position) + found.value.size();
    query.erase(start, end - start);
}

}  // namespace

WebPageQuery ReadWebPageQuery(std::u16string queryText)
{
    WebPageQuery page;
    page.sourceLanguage = FindFirstValue(queryText, {u"quorvantasrc=", u"src="}).value;
    page.targetLanguage = FindFirstValue(queryText, {u"quorvantatrg=", u"trg="}).value;
    page.ticket = FindFirstValue(queryText, {u"ServiceTicket=", u"tkt="}).value;

    FoundValue options = FindFirstValue(queryText, {u"quorvantaOptions=", u"op="});
    if (options.key == u"quorvantaOptions=") {
        // The links carry the options on in one encoding, whichever the client used.
        std::u16string normalised = text::URLEncodeW(text::URLDecodeW(options.value));
        queryText.replace(static_cast<std::size_t>(options.position), options.value.size(), normalised);
        options.value = normalised;
    }

    FoundValue address = FindFirstValue(queryText, {u"uXrl=", u"url="});
    page.address = address.value;
    page.pageRequest = queryText;
    if (!address.value.empty()) {
        CutArgument(page.pageRequest, address);
        page.pageRequest += u"&uXrl=";
        page.pageRequest += address.value;
    }

    page.modifyLinks = GetQueryValue(u"ModifyWebPageLinks=", queryText, u"0");
    page.baseReference = GetQueryValue(u"BaseRefForWebPage=", queryText, page.address);
    page.utf8Meta = GetQueryValue(u"SetCharSetForWebPageToUTF8=", queryText, u"1");
    std::u16string clientOptions = options.value;
    if (page.modifyLinks == u"2") {
        page.modifyLinks = u"1";
        clientOptions += webaccess::FormatBoolOptionElement(u"UseHTTPS", true);
    }

    page.options = text::URLDecodeW(clientOptions);
    page.options += webaccess::FormatHtmlOptionElement(true);
    page.options += webaccess::FormatOptionElement(u"SetCharSetForWebPageToUTF8", page.utf8Meta);
    page.options += webaccess::FormatOptionElement(u"ModifyWebPageLinks", page.modifyLinks);
    page.options += webaccess::FormatOptionElement(u"BaseRefForWebPage", page.baseReference);
    return page;
}

}  // namespace server
