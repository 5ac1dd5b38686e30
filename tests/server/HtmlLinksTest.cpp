// Tests of link addresses: attribute values as written, absolute addresses against a base, proxy addresses.
#include "server/HtmlLinks.h"

#include <gtest/gtest.h>

#include <string>

namespace server {
namespace {

std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

TEST(HtmlLinks, AttributeValuesAsWritten)
{
    struct Case {
        std::u16string_view attributes;
        std::u16string_view name;
        std::size_t position;
        std::u16string_view value;
        char16_t quote;
    };
    constexpr std::size_t none = AttributeValue::npos;
    const Case cases[] = {
        {u" href=\"a.html\" class=x", u"href=", 7, u"a.html", u'"'},
        // the name in any case; the value as written
        {u" HREF=\"A.html\"", u"href=", 7, u"A.html", u'"'},
        {u" href='b.html' x", u"href=", 7, u"b.html", u'\''},
        // unquoted: up to the next blank or the end
        {u" href=c.html target=_top", u"href=", 6, u"c.html", 0},
        {u" href=c.html", u"href=", 6, u"c.html", 0},
        // a quote written for a script leaves its backslash out
        {u" href=\"d.html\\\" x", u"href=", 7, u"d.html", u'"'},
        // an unclosed quote runs to the end
        {u" href=\"e.html", u"href=", 7, u"e.html", u'"'},
        // another attribute ending in the name is not it
        {u" data-href=\"x\" href=\"f\"", u"href=", 21, u"f", u'"'},
        {u" data-href=\"x\"", u"href=", none, u"", 0},
        {u" src=\"g.html\"", u"src=", 6, u"g.html", u'"'},
        {u"", u"href=", none, u"", 0},
    };
    for (const Case& c : cases) {
        const AttributeValue found = FindAttributeValue(c.attributes, c.name);
        EXPECT_EQ(found.position, c.position) << Narrow(c.attributes);
        EXPECT_EQ(found.value, c.value) << Narrow(c.attributes);
        EXPECT_EQ(found.quote, c.quote) << Narrow(c.attributes);
    }
}

TEST(HtmlLinks, AbsoluteAddresses)
{
    struct Case {
        std::u16string_view link;
        std::u16string_view base;
        std::u16string_view absolute;
    };
    const Case cases[] = {
        // a host and one directory
        {u"../up.html", u"http://site.example/dir/", u"http://site.example/up.html"},
        {u"/root.html", u"http://site.example/dir/", u"http://site.example/root.html"},
        {u"file.html", u"http://site.example/dir/", u"http://site.example/dir/file.html"},
        // more "../" than directories: the host's root
        {u"../../../x.html", u"http://site.example/dir/", u"http://site.example/x.html"},
        {u"../x.html", u"http://site.example/a/b/", u"http://site.example/a/x.html"},
        {u"../../x.html", u"http://site.example/a/b/", u"http://site.example/x.html"},
        // a base whose last part is a file: "../" leaves the directory it is in
        {u"../x.html", u"http://site.example/a/b", u"http://site.example/x.html"},
        {u"x.html", u"http://site.example/a/b", u"http://site.example/a/x.html"},
        // a base without a path, or without a scheme
        {u"x.html", u"http://site.example", u"http://site.example/x.html"},
        {u"/x.html", u"http://site.example", u"http://site.example/x.html"},
        {u"x.html", u"site.example/d/", u"http://site.example/d/x.html"},
        {u"x.html", u"http%3a%2f%2fsite.example%2fd%2f", u"http://site.example/d/x.html"},
        // both are URL-decoded; absolute links stay as they are
        {u"a%20b.html", u"http://site.example/d/", u"http://site.example/d/a b.html"},
        {u"HTTP://other.example/p", u"http://site.example/d/", u"HTTP://other.example/p"},
        {u"https://other.example/p", u"http://site.example/d/", u"https://other.example/p"},
        // a page over https keeps its scheme; a link without scheme takes the page's
        {u"x.html", u"https://site.example/d/", u"https://site.example/d/x.html"},
        {u"//cdn.example/x.js", u"https://site.example/d/", u"https://cdn.example/x.js"},
        // other kinds of address and places in the page are not addresses of pages on the site
        {u"mailto:ann@site.example", u"http://site.example/d/", u"mailto:ann@site.example"},
        {u"javascript:go()", u"http://site.example/d/", u"javascript:go()"},
        {u"#top", u"http://site.example/d/", u"#top"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AbsoluteAddress(c.link, c.base), c.absolute) << Narrow(c.link) << " against " << Narrow(c.base);
    }
}

TEST(HtmlLinks, ProxyAddresses)
{
    const std::u16string server = u"http://mt.example/";
    const std::u16string request = u"?src=en&trg=fr&uXrl=http%3a%2f%2fsite.example%2f";
    EXPECT_EQ(ProxyAddress(u"http://site.example/d/x.html?a=1", request, server),
              u"http://mt.example/?src=en&trg=fr&uXrl=http%3a%2f%2fsite%2eexample%2fd%2fx%2ehtml%3fa%3d1");
    // an address already encoded is not encoded twice
    EXPECT_EQ(ProxyAddress(u"http%3A%2F%2Fsite.example%2Fy", request, server),
              u"http://mt.example/?src=en&trg=fr&uXrl=http%3A%2F%2Fsite.example%2Fy");
    // the value in the middle of the request text
    EXPECT_EQ(ProxyAddress(u"http://s/", u"?uXrl=old&src=en", server), u"http://mt.example/?uXrl=http%3a%2f%2fs%2f&src=en");
    // without "uXrl=" the link itself
    EXPECT_EQ(ProxyAddress(u"http://site.example/x", u"?src=en&url=http://a/", server), u"http://site.example/x");
}

TEST(HtmlLinks, ValuesCannotEndTheirAttribute)
{
    EXPECT_EQ(ValueForAttribute(u"a\"b'c d>e", u'"'), u"a%22b'c d>e");
    EXPECT_EQ(ValueForAttribute(u"a\"b'c d>e", u'\''), u"a\"b%27c d>e");
    EXPECT_EQ(ValueForAttribute(u"a\"b'c d>e", 0), u"a%22b%27c%20d%3ee");
}

}  // namespace
}  // namespace server
