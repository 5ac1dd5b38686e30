// Tests of the syntax cache: shipped resources, the English fallback, LoadAll and code normalisation.
#include "text/BlankText.h"
#include "text/SyntaxManager.h"

#include "platform/EmbeddedResources.h"

#include <gtest/gtest.h>

namespace text {
namespace {

// Checks which syntax object, tables and abbreviation list a language code leads to, and how
// blanks are counted with those tables. The codes listed here have tables of their own, and the
// tests of shipped tables and of blank text both loop over them. Many checks compare addresses
// rather than contents, because sharing is the point: a code may have its own tables, its own
// object over the English tables, or the English object itself. Most tests build a local manager,
// so what one test loads does not affect the next.
constexpr const char* kShipped[] = {"de", "en", "es", "fr", "he", "it", "ja", "ko", "pl", "pt", "ru", "uk", "zh"};

TEST(SyntaxManager, ShipsTablesForThirteenLanguages)
{
    SyntaxManager manager;
    for (const char* code : kShipped) {
        const LanguageSyntax& syntax = manager.GetSyntax(code);
        EXPECT_EQ(syntax.Code(), code);
        EXPECT_TRUE(syntax.Contains(CharacterSet::Whitespace, u'\u2022')) << code;
        EXPECT_TRUE(syntax.Contains(CharacterSet::Punctuation, u'"')) << code;
        if (syntax.Code() != "en") {
            // Different table addresses show that the language was read from its own resource and
            // did not fall back to English.
            EXPECT_NE(syntax.Tables().get(), manager.English().Tables().get()) << code;
        }
    }
    // The middle dot tells the tables apart: punctuation in French, not in German, and a sentence
    // beginning in English.
    EXPECT_TRUE(manager.GetSyntax("fr").Contains(CharacterSet::Punctuation, u'\u00B7'));
    EXPECT_FALSE(manager.GetSyntax("de").Contains(CharacterSet::Punctuation, u'\u00B7'));
    EXPECT_TRUE(manager.GetSyntax("en").Contains(CharacterSet::SentenceBegin, u'\u00B7'));
    EXPECT_FALSE(manager.GetSyntax("zh").Contains(CharacterSet::SentenceEnd, u'.'));
    EXPECT_FALSE(manager.GetSyntax("zh").Contains(CharacterSet::Quotes, u'"'));
    EXPECT_TRUE(manager.GetSyntax("ja").Contains(CharacterSet::SentenceEnd, u'\u3002'));
    EXPECT_TRUE(manager.GetSyntax("ja").Contains(CharacterSet::LeftBracket, u'\u3010'));
    // The sets overlap: this bracket is in both LeftBracket and Punctuation.
    EXPECT_TRUE(manager.GetSyntax("ja").Contains(CharacterSet::Punctuation, u'\u3010'));
    EXPECT_TRUE(manager.GetSyntax("ja").Contains(CharacterSet::Punctuation, u'\uFF1F'));
    EXPECT_TRUE(manager.GetSyntax("en").Abbreviations().Contains(u"u.s.a."));
    EXPECT_TRUE(manager.GetSyntax("en").Abbreviations().Contains(u"com."));
    EXPECT_TRUE(manager.GetSyntax("de").Abbreviations().Contains(u"z.b."));
    EXPECT_TRUE(manager.GetSyntax("he").Abbreviations().empty());
    EXPECT_TRUE(manager.GetSyntax("ja").Abbreviations().empty());
}

TEST(SyntaxManager, ResourceNamesIgnoreCase)
{
    SyntaxManager manager;
    // Only the resource lookup ignores case; the syntax keeps the code as the caller spelled it.
    EXPECT_EQ(manager.GetSyntax("DE").Code(), "DE");
    EXPECT_TRUE(manager.GetSyntax("DE").Abbreviations().Contains(u"z.b."));
}

TEST(SyntaxManager, DutchUsesTheEnglishTablesUnderItsOwnCode)
{
    SyntaxManager manager;
    const LanguageSyntax& dutch = manager.GetSyntax("nl");
    EXPECT_EQ(dutch.Code(), "nl");
    EXPECT_EQ(dutch.Tables().get(), manager.English().Tables().get());
    EXPECT_EQ(&manager.AbbreviationsFor(dutch), &manager.English().Abbreviations());
    // A repeated lookup returns the same object, not a new one over the same tables.
    EXPECT_EQ(&manager.GetSyntax("nl"), &dutch);
}

TEST(SyntaxManager, UnknownCodesShareTheEnglishSyntax)
{
    SyntaxManager manager;
    // Unlike "nl", an unknown code gets no object of its own, so its name cannot be read back from
    // the result.
    EXPECT_EQ(&manager.GetSyntax("xx-unknown"), &manager.English());
    EXPECT_EQ(&manager.GetSyntax(""), &manager.English());
}

TEST(SyntaxManager, EnglishAbbreviationsServeEmptyListsWhicheverLanguageComesFirst)
{
    SyntaxManager manager;
    const LanguageSyntax& hebrew = manager.GetSyntax("he");  // before "en" was asked for
    EXPECT_TRUE(manager.AbbreviationsFor(hebrew).Contains(u"mr."));
    // A list that is not empty is returned itself, without the English entries merged in.
    EXPECT_EQ(&manager.AbbreviationsFor(manager.GetSyntax("de")), &manager.GetSyntax("de").Abbreviations());
}

TEST(SyntaxManager, LoadAllBuildsEveryListedLanguage)
{
    SyntaxManager manager;
    manager.LoadAll();
    // A second call must leave the loaded languages usable.
    manager.LoadAll();
    for (std::string_view code : SyntaxManager::kPreloadedLanguages) {
        EXPECT_EQ(manager.GetSyntax(code).Code(), code);
    }
}

// A module in which every lookup fails, to show what the manager does without any resource.
class EmptyResources : public platform::ResourceModule {
public:
    std::optional<platform::ResourceBytes> Find(std::string_view, std::string_view) const override
    {
        return std::nullopt;
    }
};

TEST(SyntaxManager, MissingResourcesGiveEmptyTables)
{
    EmptyResources empty;
    // Declared after the module and before the manager, so the replacement is in place when tables
    // are loaded and ends before the module is destroyed.
    platform::ScopedResourceModule scope(empty);
    SyntaxManager manager;
    EXPECT_FALSE(manager.GetSyntax("en").Contains(CharacterSet::Punctuation, u'.'));
    // The French list is empty, and so is the English one it falls back to.
    EXPECT_TRUE(manager.AbbreviationsFor(manager.GetSyntax("fr")).empty());
}

TEST(SyntaxManager, NormalisesCodes)
{
    EXPECT_EQ(NormaliseSyntaxLanguage(u"zh_s", false), "zh");
    EXPECT_EQ(NormaliseSyntaxLanguage(u"zh_t", false), "zh");
    EXPECT_EQ(NormaliseSyntaxLanguage(u"zh", false), "zh");
    // The match is case-sensitive: an upper-case code passes through unchanged.
    EXPECT_EQ(NormaliseSyntaxLanguage(u"ZH_S", false), "ZH_S");
    EXPECT_EQ(NormaliseSyntaxLanguage(u"de", true), "de");
}

TEST(BlankText, NoBreakSpaceAndBulletAreBlankForEveryShippedSyntax)
{
    for (const char* code : kShipped) {
        // The bullet counts as blank through the Whitespace table; a single other character makes
        // the text not blank.
        EXPECT_TRUE(IsBlankText(code, u"\u00A0\u2022\u00A0")) << code;
        EXPECT_FALSE(IsBlankText(code, u"\u00A0x")) << code;
    }
    EXPECT_TRUE(IsBlankText("en", u""));
    // Platform blanks count even where the table lacks them.
    EXPECT_EQ(CountLeadingBlanks(u"\u3000\u000B a", SyntaxManager::Get().GetSyntax("en")), 3);
    // A text made only of blanks is counted to its end.
    EXPECT_EQ(CountLeadingBlanks(u"  ", SyntaxManager::Get().GetSyntax("en")), 2);
}

}  // namespace
}  // namespace text
