// Reading the query of a web-page request: keys in their order, the page request text and the options.
#include "server/WebPageQuery.h"

#include <gtest/gtest.h>

namespace {

using server::ReadWebPageQuery;

// Passes query strings to ReadWebPageQuery and checks the parts it returns. The page address is
// cut out of the query and put back at the end as "uXrl=", while the languages, the ticket and the
// options are read from their keys, with fallbacks for absent or empty ones. The options are
// decoded and then completed with those a web page needs. No state is shared between the tests.
TEST(WebPageQuery, AddressInFrontMovesToTheEndOfThePageRequest)
{
    const auto page = ReadWebPageQuery(u"?uXrl=http%3a%2f%2fexample.com%2fa%2fb.html&src=en&trg=fr");
    EXPECT_EQ(page.address, u"http%3a%2f%2fexample.com%2fa%2fb.html");
    EXPECT_EQ(page.sourceLanguage, u"en");
    EXPECT_EQ(page.targetLanguage, u"fr");
    // Only an "&" in front of the address is cut with it. Here "?" stands there, so the "&" behind
    // the address stays and the text begins "?&".
    EXPECT_EQ(page.pageRequest, u"?&src=en&trg=fr&uXrl=http%3a%2f%2fexample.com%2fa%2fb.html");
    // Without a "BaseRefForWebPage" key the address serves as the base reference.
    EXPECT_EQ(page.baseReference, page.address);
}

TEST(WebPageQuery, PageRequestTexts)
{
    struct Case {
        std::u16string_view query;
        std::u16string_view address;
        std::u16string_view pageRequest;
    } cases[] = {
        // The "&" in front of the address goes with it.
        {u"?src=en&url=http://a/x&trg=de", u"http://a/x", u"?src=en&trg=de&uXrl=http://a/x"},
        {u"?src=en&trg=de&uXrl=http://a/", u"http://a/", u"?src=en&trg=de&uXrl=http://a/"},
        // A longer key ending in "url=" gives its value, and is cut out whole.
        {u"?src=en&quorvantaurl=http://a/&trg=de", u"http://a/", u"?src=en&trg=de&uXrl=http://a/"},
        // An empty "uXrl=" leaves the address to "url=".
        {u"?uXrl=&url=http://b/", u"http://b/", u"?uXrl=&uXrl=http://b/"},
        // Without an address the query stays as it is.
        {u"?src=en&trg=de", u"", u"?src=en&trg=de"},
    };
    for (const Case& c : cases) {
        const auto page = ReadWebPageQuery(std::u16string(c.query));
        EXPECT_EQ(page.address, c.address) << std::string(c.query.begin(), c.query.end());
        EXPECT_EQ(page.pageRequest, c.pageRequest) << std::string(c.query.begin(), c.query.end());
    }
}

// The long key wins even when the short one comes first in the query. An empty long key counts as
// absent, so "src=de" and "tkt=t1" are used.
TEST(WebPageQuery, LongKeysComeFirstShortKeysStandIn)
{
    const auto both = ReadWebPageQuery(u"?src=de&quorvantasrc=en&trg=fr&quorvantatrg=es&tkt=short&ServiceTicket=long");
    EXPECT_EQ(both.sourceLanguage, u"en");
    EXPECT_EQ(both.targetLanguage, u"es");
    EXPECT_EQ(both.ticket, u"long");
    const auto empty = ReadWebPageQuery(u"?src=de&quorvantasrc=&ServiceTicket=&tkt=t1");
    EXPECT_EQ(empty.sourceLanguage, u"de");
    EXPECT_EQ(empty.ticket, u"t1");
}

// Percent codes are decoded but "+" stays a plus sign. The request's own options come first, the
// appended ones after them.
TEST(WebPageQuery, OptionsAreDecodedAndTheWebPageOptionsAppended)
{
    const auto page = ReadWebPageQuery(u"?url=http://a/&op=%3ct%3aOption+Name%3d%22Invert%22%3e1%3c%2ft%3aOption%3e");
    EXPECT_EQ(page.options,
              u"<t:Option+Name=\"Invert\">1</t:Option>"
              u"<t:Option Name=\"HTML\">1</t:Option>"
              u"<t:Option Name=\"SetCharSetForWebPageToUTF8\">1</t:Option>"
              u"<t:Option Name=\"ModifyWebPageLinks\">0</t:Option>"
              u"<t:Option Name=\"BaseRefForWebPage\">http://a/</t:Option>");
}

// The value 2 is turned into 1 plus a separate "UseHTTPS" option, which the value 1 alone does not
// add. Keys given in the query replace the defaults for character set and base reference.
TEST(WebPageQuery, LinkRewritingTwoAlsoAsksForHttps)
{
    const auto page = ReadWebPageQuery(
        u"?url=http://a/&ModifyWebPageLinks=2&BaseRefForWebPage=http://b/&SetCharSetForWebPageToUTF8=0");
    EXPECT_EQ(page.modifyLinks, u"1");
    EXPECT_EQ(page.options,
              u"<t:Option Name=\"UseHTTPS\">1</t:Option>"
              u"<t:Option Name=\"HTML\">1</t:Option>"
              u"<t:Option Name=\"SetCharSetForWebPageToUTF8\">0</t:Option>"
              u"<t:Option Name=\"ModifyWebPageLinks\">1</t:Option>"
              u"<t:Option Name=\"BaseRefForWebPage\">http://b/</t:Option>");
    EXPECT_EQ(ReadWebPageQuery(u"?url=http://a/&ModifyWebPageLinks=1").options.find(u"UseHTTPS"), std::u16string::npos);
}

// The value is decoded to "<<" and encoded anew, so the page request does not depend on how the
// caller wrote it. "op" stays in the page request but adds nothing to the options, as the long key
// wins.
TEST(WebPageQuery, LongOptionsKeyIsEncodedAgainInThePageRequest)
{
    // "%3C" and "<" both come back in the one lower-case encoding.
    const auto page = ReadWebPageQuery(u"?quorvantaOptions=%3C<&op=ignored&url=http://a/");
    EXPECT_EQ(page.pageRequest, u"?quorvantaOptions=%3c%3c&op=ignored&uXrl=http://a/");
    EXPECT_TRUE(page.options.starts_with(u"<<<t:Option Name=\"HTML\">"));
}

}  // namespace
