// The clean-up of the characters around translations, by language pair and escape flag.
#include "text/TranslationPostProcessing.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(PostProcessTranslation, ByLanguagePair)
{
    struct Case {
        std::u16string source;
        std::u16string target;
        std::u16string text;
        bool escape;
        std::u16string expected;
    };
    const Case cases[] = {
        // A Chinese target loses its blanks U+0020 only.
        {u"en", u"zh", u"你好 世界 ", false, u"你好世界"},
        {u"en", u"zh", u" \u3000\t", false, u"\u3000\t"},
        {u"en", u"zh", u"a < b", true, u"a&lt;b"},
        // A Japanese source gets ASCII punctuation.
        {u"ja", u"en", u"はい、そう。すごい！", false, u"はい,そう.すごい!"},
        {u"ja", u"en", u"&。", true, u"&amp;."},
        // Other pairs: escaped with non-ASCII references when asked, else unchanged.
        {u"de", u"en", u"a < b é", true, u"a &lt; b &#233;"},
        {u"de", u"en", u"a < b é", false, u"a < b é"},
        // Exact comparisons: neither rule for "zh_s", "ZH" or "JA".
        {u"en", u"zh_s", u"a b", false, u"a b"},
        {u"en", u"ZH", u"a b", false, u"a b"},
        {u"JA", u"en", u"、", false, u"、"},
        // Empty texts stay empty.
        {u"en", u"zh", u"", true, u""},
        {u"ja", u"en", u"", true, u""},
        {u"de", u"en", u"", true, u""},
    };
    for (const Case& c : cases) {
        TranslationRequest request;
        request.sourceLang = c.source;
        request.targetLang = c.target;
        EXPECT_EQ(PostProcessTranslation(request, c.text, c.escape), c.expected)
            << std::string(c.source.begin(), c.source.end()) << "->" << std::string(c.target.begin(), c.target.end());
    }
}

}  // namespace
}  // namespace text
