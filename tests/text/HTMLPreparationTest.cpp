// Base addresses, base references and the UTF-8 declaration of HTML pages.
#include "text/HTMLPreparation.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(HTMLPreparation, GetBaseURL)
{
    struct Case {
        std::u16string_view address;
        char16_t marker;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {u"http://host/dir/page.asp?x=1", u'?', u"http://host/dir/"},
        {u"http://host/dir/page.htm", u'.', u"http://host/dir/"},
        {u"http://host/dir/page", u'?', u"http://host/dir/page"},
        {u"host/dir/page.htm", u'.', u"http://host/dir/"},
        {u"http://host", u'.', u"http://host"},
        {u"HTTP://Host/a.b", u'.', u"HTTP://Host/"},
        // Decoded first, so an encoded query still counts.
        {u"http%3a%2f%2fhost%2fd%2fp%3fq", u'?', u"http://host/d/"},
        // An https address keeps its scheme.
        {u"https://host/dir/p.htm", u'.', u"https://host/dir/"},
        {u"https://host", u'.', u"https://host"},
        // The marker must stand at or after the last "/".
        {u"http://host.com/dir/file", u'.', u"http://host.com/dir/file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetBaseURL(c.address, c.marker), c.expected) << testing::PrintToString(std::u16string(c.address));
    }
}

TEST(HTMLPreparation, FindBaseHref)
{
    struct Case {
        std::u16string_view page;
        bool keepCase;
        std::u16string_view expected;
    };
    const Case cases[] = {
        {u"<html><head><BASE HREF=\"http://Host/Dir/\"></head>", false, u"http://host/dir/"},
        {u"<html><head><base href=\"http://Host/Dir/\"></head>", true, u"http://Host/Dir/"},
        {u"<base target=\"_top\"><a href=\"x\">", false, u""},
        {u"<html>no base here</html>", false, u""},
        {u"<base href=\"http://h/", false, u""},
        // A missing closing quote stops at the tag's end; a backslash before the quote is dropped.
        {u"<base href=\"http://h/d/>text\"", false, u"http://h/d/"},
        {u"<base href=\"http://h/d/\\\">", false, u"http://h/d/"},
        // "<basefont" is another tag.
        {u"<basefont href=\"http://wrong/\"><base href=\"http://right/\">", false, u"http://right/"},
        {u"<basefont href=\"http://wrong/\">", false, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindBaseHref(c.page, c.keepCase), c.expected) << testing::PrintToString(std::u16string(c.page));
    }
}

TEST(HTMLPreparation, InsertBaseHref)
{
    struct Case {
        std::u16string_view page;
        std::u16string_view address;
        std::u16string_view expectedPage;
        std::u16string_view expectedAddress;
    };
    const Case cases[] = {
        // Before the first link of the head.
        {u"<html><head><title>t</title><link rel=a><link rel=b></head><body>x</body></html>",
         u"http://h/d/p.htm?q",
         u"<html><head><title>t</title><base href=\"http://h/d/\">\n<link rel=a><link rel=b></head><body>x</body>"
         u"</html>",
         u"http://h/d/"},
        // Without a link, before "</head>".
        {u"<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY>x</BODY></HTML>", u"h/p?q",
         u"<HTML><HEAD><TITLE>t</TITLE><base href=\"http://h/\">\n</HEAD><BODY>x</BODY></HTML>", u"http://h/"},
        // A link only in the body does not draw the tag out of the head.
        {u"<head></head><body><link rel=x></body>", u"http://h/a?b",
         u"<head><base href=\"http://h/\">\n</head><body><link rel=x></body>", u"http://h/"},
        // Without any head, a new head before the body, or at the start.
        {u"<html><body>x</body></html>", u"http://h/a?b",
         u"<html><head>\n<base href=\"http://h/\">\n</head>\n<body>x</body></html>", u"http://h/"},
        {u"just text", u"http://h/a?b", u"<head>\n<base href=\"http://h/\">\n</head>\njust text", u"http://h/"},
        // "<header" is not a head.
        {u"<body><header>h</header></body>", u"http://h/a?b",
         u"<head>\n<base href=\"http://h/\">\n</head>\n<body><header>h</header></body>", u"http://h/"},
        // A head without its end: nothing is inserted, the address still comes back.
        {u"<head><title>t<body>x", u"http://h/a?b", u"<head><title>t<body>x", u"http://h/"},
        // The page's own base reference wins, lower-cased.
        {u"<head><BASE href=\"http://Own/\"></head>", u"http://h/a?b", u"<head><BASE href=\"http://Own/\"></head>",
         u"http://own/"},
        // An address from the client cannot add markup to the page.
        {u"<head></head>", u"http://h/\"><script>x</script>/?q",
         u"<head><base href=\"http://h/&quot;&gt;&lt;script&gt;x&lt;/script&gt;/\">\n</head>",
         u"http://h/\"><script>x</script>/"},
    };
    for (const Case& c : cases) {
        std::u16string page(c.page);
        EXPECT_EQ(InsertBaseHref(page, c.address), c.expectedAddress) << testing::PrintToString(std::u16string(c.page));
        EXPECT_EQ(page, c.expectedPage);
    }
}

constexpr std::u16string_view kMeta = u"<meta content=\"text/html; charset=UTF-8\" http-equiv=\"Content-Type\">";

TEST(HTMLPreparation, ForceUTF8Meta)
{
    const std::u16string meta(kMeta);
    struct Case {
        std::u16string page;
        std::u16string declaredBefore;
        std::u16string expectedPage;
        std::u16string expectedDeclared;
    };
    const Case cases[] = {
        // The charset value is replaced, remembered, and the meta tag still added after the head's start tag.
        {u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head>"
         u"<body>x</body></html>",
         u"",
         u"<html><head>" + meta + u"\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
         u"</head><body>x</body></html>",
         u"iso-8859-1"},
        // The first declaration is kept; a declared charset already known stays.
        {u"<HTML><HEAD lang=en><META CHARSET=\"Shift_JIS\"><meta charset='x'></HEAD><BODY></BODY></HTML>", u"",
         u"<HTML><HEAD lang=en>" + meta + u"\n<META CHARSET=\"UTF-8\"><meta charset='UTF-8'></HEAD><BODY></BODY></HTML>",
         u"Shift_JIS"},
        {u"<html><head><meta charset=big5></head><body></body></html>", u"gb2312",
         u"<html><head>" + meta + u"\n<meta charset=UTF-8></head><body></body></html>", u"gb2312"},
        // A charset in the body stays.
        {u"<html><head></head><body>charset=latin1</body></html>", u"",
         u"<html><head>" + meta + u"\n</head><body>charset=latin1</body></html>", u""},
        // No head: a new head right after "<html>", or at the start.
        {u"<html><body>x</body></html>", u"", u"<html><head>" + meta + u"</head>\n<body>x</body></html>", u""},
        {u"<html lang=en><body>x</body></html>", u"", u"<head>" + meta + u"</head>\n<html lang=en><body>x</body></html>",
         u""},
        // "<header" is not a head.
        {u"<html><body><header>x</header></body></html>", u"",
         u"<html><head>" + meta + u"</head>\n<body><header>x</header></body></html>", u""},
        // Left alone: no "<html", markup written by a script, a head without a body.
        {u"<head><meta charset=x></head><body></body>", u"", u"<head><meta charset=x></head><body></body>", u""},
        {u"<script>document.write('<html><head></head><body>')</script>", u"",
         u"<script>document.write('<html><head></head><body>')</script>", u""},
        {u"<html><head><meta charset=x>", u"", u"<html><head><meta charset=x>", u""},
        // An empty value gets "UTF-8" without eating the bracket.
        {u"<html><head><meta charset=></head><body></body></html>", u"",
         u"<html><head>" + meta + u"\n<meta charset=UTF-8></head><body></body></html>", u""},
    };
    for (const Case& c : cases) {
        std::u16string page = c.page;
        std::u16string declared = c.declaredBefore;
        ForceUTF8Meta(page, declared);
        EXPECT_EQ(page, c.expectedPage) << testing::PrintToString(c.page);
        EXPECT_EQ(declared, c.expectedDeclared) << testing::PrintToString(c.page);
    }
}

TEST(HTMLPreparation, ForceUTF8MetaStopsAtAnUnclosedHeadTag)
{
    // "<body" is found inside the unclosed head tag's text, but no ">" follows: no meta tag.
    std::u16string page = u"<html><head <body";
    std::u16string declared;
    ForceUTF8Meta(page, declared);
    EXPECT_EQ(page, u"<html><head <body");
}

}  // namespace
}  // namespace text
