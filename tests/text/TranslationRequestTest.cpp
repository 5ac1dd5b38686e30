// Parsing of request documents and the option operations of a request.
#include "text/TranslationRequest.h"

#include "foundation/UiLanguage.h"
#include "text/DictionarySupport.h"
#include "text/ElementReading.h"
#include "text/URLEncoding.h"
#include "text/XMLBuilders.h"

#include <gtest/gtest.h>

namespace text {
namespace {

// Puts the body between the two halves of the SOAP text. ParseRequest does not depend on this
// wrapping: other tests hand it bare elements and get the same kind of result.
std::u16string Envelope(std::u16string_view body)
{
    return BeginSOAPEnvelope() + std::u16string(body) + EndSOAPEnvelope();
}

// The "t:Options" element of a request: the list, URL-encoded as a whole.
std::u16string OptionsElement(const OptionMap& options)
{
    // Encoding turns the list's own tags into plain characters, so "<t:Option" travels as
    // "%3ct%3aOption" and cannot be taken for an element of the request.
    return MakeElement(u"Options", URLEncodeW(WriteOptionList(options)), u"t");
}

// The interface language is fixed to "en", so a test that needs another one, or none, has to write
// its elements itself.
std::u16string Languages(std::u16string_view source, std::u16string_view target)
{
    return MakeElement(u"sourceLang", source, u"t") + MakeElement(u"targetLang", target, u"t") +
           MakeElement(u"uiLang", u"en", u"t");
}

// Runs each test with the server's dictionary settings as the test sets them, and restores "absent".
class TranslationRequestTest : public testing::Test {
protected:
    // The reader is set through a free function and outlives the test that set it. Without this
    // reset, a test that expects both settings to be absent would depend on which test ran before
    // it.
    ~TranslationRequestTest() override { SetDictionarySupportReader(nullptr); }

    static void SupportBoth()
    {
        // The first flag stands for user dictionaries ("UDs_"), the second for technical ones
        // ("TDs_").
        SetDictionarySupportReader([] { return DictionarySupport{true, true}; });
    }
};

TEST_F(TranslationRequestTest, StartsWithItsDefaults)
{
    // These values hold only until a parse. ParseRequest sets transVersion to 0 when the option is
    // missing, and turns both support flags off when the server's settings are absent.
    const TranslationRequest request;
    EXPECT_EQ(request.transVersion, 1);
    EXPECT_TRUE(request.supportsUserDictionaries);
    EXPECT_TRUE(request.supportsTechnicalDictionaries);
    EXPECT_EQ(request.engineMode, 0);
    EXPECT_EQ(request.accountId, -1);
    EXPECT_TRUE(request.noTickle);
    EXPECT_TRUE(request.options.empty());
    EXPECT_EQ(request.documentFormat, "");
}

TEST_F(TranslationRequestTest, FullSoapRequest)
{
    SupportBoth();
    // TransVersion is among the options sent but moves into its own field, so it is missing from
    // the expected map. Its value 2 is not 0, so no CorrespondingWord is added either.
    const std::u16string text = Envelope(
        Languages(u"en", u"fr") +
        OptionsElement({{u"TransVersion", u"2"}, {u"HTML", u"1"}, {u"UDs_0", u"Mine"}, {u"Client", u"Word"}}) +
        MakeElement(u"sourceText", u"Hello &amp; <b>world</b>", u"t"));
    TranslationRequest request;
    request.ParseRequest(text);
    EXPECT_EQ(request.sourceLang, u"en");
    EXPECT_EQ(request.targetLang, u"fr");
    EXPECT_EQ(request.uiLang, u"en");
    EXPECT_EQ(request.transVersion, 2);
    EXPECT_EQ(request.masterOptions, u"");
    EXPECT_EQ(request.options, (OptionMap{{u"Client", u"Word"}, {u"HTML", u"1"}, {u"UDs_0", u"Mine"}}));
    // The text is written again from the filtered map, so that a later refill from it cannot bring
    // back what the parse took out.
    EXPECT_EQ(request.optionsText, WriteOptionList(request.options));
    EXPECT_TRUE(request.supportsUserDictionaries);
    // "Hello" holds no markup, so the answer comes from the HTML option that was parsed above.
    EXPECT_EQ(request.GetDocumentFormat(u"Hello"), "html");
}

TEST_F(TranslationRequestTest, ElementsWithoutPrefixAndWithAttributes)
{
    TranslationRequest request;
    // The opening tag has to match without attributes: the uiLang element with xml:space is not
    // found and reads as empty, just as a missing one does.
    request.ParseRequest(u"<sourceLang>de</sourceLang><t:targetLang>it</t:targetLang>"
                         u"<uiLang xml:space=\"preserve\">fr</uiLang>");
    EXPECT_EQ(request.sourceLang, u"de");
    EXPECT_EQ(request.targetLang, u"it");
    EXPECT_EQ(request.uiLang, u"");
    // The prefixed name wins over the bare one when both are present.
    request.ParseRequest(u"<sourceLang>de</sourceLang><t:sourceLang>nl</t:sourceLang>");
    // The bare element stands first in the text, so the choice goes by name and not by position.
    // The second parse also replaces the "de" left by the first.
    EXPECT_EQ(request.sourceLang, u"nl");
}

TEST_F(TranslationRequestTest, WithoutOptions)
{
    TranslationRequest request;
    // No option list means no TransVersion, which reads as 0 and replaces the default of 1. A
    // version of 0 in turn adds CorrespondingWord with the value "0".
    request.ParseRequest(Envelope(Languages(u"en", u"de")));
    EXPECT_EQ(request.transVersion, 0);
    EXPECT_EQ(request.options, (OptionMap{{u"CorrespondingWord", u"0"}}));
    EXPECT_EQ(request.optionsText, u"<t:Option Name=\"CorrespondingWord\">0</t:Option>");
    // Both dictionary settings are absent here.
    EXPECT_FALSE(request.supportsUserDictionaries);
    EXPECT_FALSE(request.supportsTechnicalDictionaries);
}

TEST_F(TranslationRequestTest, TransVersionAndCorrespondingWord)
{
    struct Case {
        OptionMap options;
        int transVersion;
        OptionMap expected;
    };
    // The number is read as leading blanks, a sign and digits, up to the first other character: "
    // -3x" gives -3, "abc" gives 0, and a number too large for int stops at 2147483647.
    // CorrespondingWord is added only for version 0 and never replaces a value that was sent, as
    // the second case shows with "1".
    const Case cases[] = {
        {{{u"TransVersion", u"1"}}, 1, {}},
        {{{u"TransVersion", u"0"}, {u"CorrespondingWord", u"1"}}, 0, {{u"CorrespondingWord", u"1"}}},
        {{{u"TransVersion", u"  -3x"}}, -3, {}},
        {{{u"TransVersion", u"abc"}}, 0, {{u"CorrespondingWord", u"0"}}},
        {{{u"TransVersion", u"+7"}}, 7, {}},
        {{{u"TransVersion", u"99999999999999"}}, 2147483647, {}},
    };
    for (const Case& c : cases) {
        TranslationRequest request;
        request.ParseRequest(Envelope(Languages(u"en", u"de") + OptionsElement(c.options)));
        EXPECT_EQ(request.transVersion, c.transVersion);
        EXPECT_EQ(request.options, c.expected);
        // The option must be gone from the text as well as from the map, since an empty map is
        // refilled from the text.
        EXPECT_EQ(request.optionsText.find(u"TransVersion"), std::u16string::npos);
    }
}

TEST_F(TranslationRequestTest, MasterOptionsAreCutOutBeforeTheOtherReads)
{
    // The block carries a "t:Options" element of its own. It stands before the outer one, and the
    // first match wins, so reading the options before cutting the block out would give "Hidden"
    // instead of "Outer". The tag "en to fr" has blanks in its name, which works because elements
    // are found by their text.
    const std::u16string master = u"<en to fr><t:Option Name=\"Inner\">1</t:Option></en to fr>"
                                  u"<t:Options>" + URLEncodeW(u"<t:Option Name=\"Hidden\">1</t:Option>") +
                                  u"</t:Options>";
    TranslationRequest request;
    request.ParseRequest(Envelope(u"<MasterOptions>" + master + u"</MasterOptions>" + Languages(u"en", u"fr") +
                                  OptionsElement({{u"TransVersion", u"1"}, {u"Outer", u"2"}})));
    // The block is kept exactly as it came, with its inner option list still URL-encoded.
    EXPECT_EQ(request.masterOptions, master);
    EXPECT_EQ(request.sourceLang, u"en");
    EXPECT_EQ(request.options, (OptionMap{{u"Outer", u"2"}}));
    // The pair's element inside the master options holds its own option list.
    EXPECT_EQ(GetElementTextW(request.masterOptions, u"en to fr"), u"<t:Option Name=\"Inner\">1</t:Option>");

    // Master options without any own "t:Options" give no options from inside them.
    TranslationRequest only;
    // Only the added CorrespondingWord remains: there is no TransVersion outside the block, so the
    // version is 0.
    only.ParseRequest(u"<MasterOptions>" + master + u"</MasterOptions>");
    EXPECT_EQ(only.options, (OptionMap{{u"CorrespondingWord", u"0"}}));
}

TEST_F(TranslationRequestTest, RepeatedAndMissingElements)
{
    TranslationRequest request;
    // The first of two equal elements counts, for languages as for option lists, so "ja" and
    // option B are ignored. The targetLang without a closing tag reads as empty and does not
    // swallow the elements after it.
    request.ParseRequest(u"<t:sourceLang>en</t:sourceLang><t:sourceLang>ja</t:sourceLang>"
                         u"<t:targetLang>de"
                         u"<t:Options>" + URLEncodeW(u"<t:Option Name=\"A\">1</t:Option>") + u"</t:Options>"
                         u"<t:Options>" + URLEncodeW(u"<t:Option Name=\"B\">1</t:Option>") + u"</t:Options>");
    EXPECT_EQ(request.sourceLang, u"en");
    EXPECT_EQ(request.targetLang, u"");
    EXPECT_EQ(request.uiLang, u"");
    EXPECT_EQ(request.options, (OptionMap{{u"A", u"1"}, {u"CorrespondingWord", u"0"}}));

    TranslationRequest empty;
    // An empty document is no error. It takes the same path as one without options and ends with
    // the one added option.
    empty.ParseRequest(u"");
    EXPECT_EQ(empty.sourceLang, u"");
    EXPECT_EQ(empty.options, (OptionMap{{u"CorrespondingWord", u"0"}}));
    // Options that do not decode to a list give none.
    TranslationRequest garbage;
    // "%3C" and "%22" decode to "<" and a double quote, so the decoded text starts an option but
    // never completes it.
    garbage.ParseRequest(u"<t:Options>%zz%3Ct:Option Name=%22</t:Options>");
    EXPECT_EQ(garbage.options, (OptionMap{{u"CorrespondingWord", u"0"}}));
}

TEST_F(TranslationRequestTest, UrlEncodedOptionsWithNonLatinValues)
{
    // The values cover what the two layers of encoding must carry unchanged: text outside Latin-1,
    // markup characters, a character of two UTF-16 units and a CR LF pair.
    const OptionMap sent = {
        {u"TransVersion", u"1"},
        {u"Greeting", u"\u4f60\u597d\uff0c\u4e16\u754c"},
        {u"Russian", u"\u041f\u0440\u0438\u0432\u0435\u0442 & <b>"},
        {u"Emoji", u"\U0001F600"},
        {u"Lines", u"a\r\nb"},
    };
    TranslationRequest request;
    request.ParseRequest(Envelope(Languages(u"zh", u"en") + OptionsElement(sent)));
    OptionMap expected = sent;
    // TransVersion is the one option sent that does not come back in the map.
    expected.erase(u"TransVersion");
    EXPECT_EQ(request.options, expected);
    EXPECT_EQ(request.GetOptionOrDefault(u"Greeting", u""), u"\u4f60\u597d\uff0c\u4e16\u754c");
}

TEST_F(TranslationRequestTest, AddDictionaryBecomesTheNextTechnicalDictionary)
{
    SupportBoth();
    TranslationRequest request;
    // TDs_0 and TDs_1 are taken, so the count of 2 gives the new option its name, TDs_2. What is
    // stored is the dictionary's own name, "medical", and not the subject as it was sent.
    // AddDictionary itself is used up.
    request.ParseRequest(Envelope(Languages(u"ja", u"en") +
                                  OptionsElement({{u"TransVersion", u"1"}, {u"TDs_0", u"a"}, {u"TDs_1", u"b"},
                                                  {u"AddDictionary", u"Medical"}})));
    EXPECT_EQ(request.options, (OptionMap{{u"TDs_0", u"a"}, {u"TDs_1", u"b"}, {u"TDs_2", u"medical"}}));
    EXPECT_EQ(request.optionsText.find(u"AddDictionary"), std::u16string::npos);

    TranslationRequest chinese;
    // With no technical dictionary in the list the count is 0 and the name is TDs_0. "Automotive"
    // shows that the stored name, "car", can differ from the subject in more than case.
    chinese.ParseRequest(Envelope(Languages(u"en", u"zh") +
                                  OptionsElement({{u"TransVersion", u"1"}, {u"AddDictionary", u"Automotive"}})));
    EXPECT_EQ(chinese.options, (OptionMap{{u"TDs_0", u"car"}}));

    // An empty TDs_0 counts 0 dictionaries; the insertion finds TDs_0 present and the subject is lost.
    TranslationRequest lost;
    lost.ParseRequest(Envelope(Languages(u"ja", u"en") +
                               OptionsElement({{u"TransVersion", u"1"}, {u"TDs_0", u""}, {u"AddDictionary", u"Medical"}})));
    EXPECT_EQ(lost.options, (OptionMap{{u"TDs_0", u""}}));
}

TEST_F(TranslationRequestTest, DictionariesTheServerDoesNotSupportAreDropped)
{
    // No reader is set, so neither kind of dictionary is supported. The filter looks at the start
    // of the name: UDs_0 and TDs_0 go, while MyUDs_0 stays although it contains "UDs_".
    const std::u16string text = Envelope(
        Languages(u"en", u"de") + OptionsElement({{u"TransVersion", u"1"}, {u"UDs_0", u"u"}, {u"MyUDs_0", u"k"},
                                                  {u"TDs_0", u"t"}, {u"AddDictionary", u"Medical"}}));
    TranslationRequest request;
    request.ParseRequest(text);
    // Without technical dictionaries "AddDictionary" stays an ordinary option.
    EXPECT_EQ(request.options, (OptionMap{{u"AddDictionary", u"Medical"}, {u"MyUDs_0", u"k"}}));

    // The settings are asked for at each parse, so the same request object follows the new reader.
    // UDs_0 now stays, TDs_0 is still dropped.
    SetDictionarySupportReader([] { return DictionarySupport{true, false}; });
    request.ParseRequest(text);
    EXPECT_EQ(request.options, (OptionMap{{u"AddDictionary", u"Medical"}, {u"MyUDs_0", u"k"}, {u"UDs_0", u"u"}}));
}

TEST_F(TranslationRequestTest, GetOptionConsumesAndRefillsFromTheText)
{
    TranslationRequest request;
    // Only the text is set and the map is empty, so the first question fills the map with both
    // options, which the size of 2 confirms.
    request.optionsText = u"<t:Option Name=\"A\">1</t:Option>\n<t:Option Name=\"B\">2</t:Option>";
    EXPECT_EQ(request.GetOptionOrDefault(u"A", u"x"), u"1");
    EXPECT_EQ(request.options.size(), 2u);
    // The last argument takes the option out of the map once it is read. The second call gets the
    // default "x" because B still keeps the map from being empty, so nothing is refilled.
    EXPECT_EQ(request.GetOption(u"A", u"x", true), u"1");
    EXPECT_EQ(request.GetOption(u"A", u"x", true), u"x");
    EXPECT_EQ(request.GetOption(u"B", u"x", true), u"2");
    // The map is empty again, so the next question refills it from the unchanged text.
    EXPECT_EQ(request.GetOptionOrDefault(u"A", u"x"), u"1");
    // Option names are compared with regard to case.
    EXPECT_EQ(request.GetOptionOrDefault(u"a", u"none"), u"none");

    // The refill takes every option of the text, without the dictionary filter.
    TranslationRequest refill;
    refill.supportsUserDictionaries = false;
    refill.optionsText = u"<t:Option Name=\"UDs_0\">d</t:Option>";
    EXPECT_EQ(refill.GetOptionOrDefault(u"UDs_0", u""), u"d");
}

TEST_F(TranslationRequestTest, SetOptionAndNumberedOptions)
{
    TranslationRequest request;
    // With false as the last argument only the map changes and optionsText stays as it was. With
    // true the whole map is written, so UDs_1, set earlier, appears too, and in the map's order
    // rather than in the order of the calls.
    request.SetOption(u"UDs_1", u"b", false);
    request.SetOption(u"UDs_0", u"a", false);
    EXPECT_EQ(request.optionsText, u"");
    request.SetOption(u"UDs_0", u"c", true);
    EXPECT_EQ(request.optionsText,
              u"<t:Option Name=\"UDs_0\">c</t:Option>\n<t:Option Name=\"UDs_1\">b</t:Option>");
    // Numbering is followed from 0 and ends at the first gap, so UDs_3 is not reached while UDs_2
    // is missing.
    request.SetOption(u"UDs_3", u"d", false);
    EXPECT_EQ(request.GetNumberedOptions(u"UDs_"), (std::vector<std::u16string>{u"UDs_0", u"UDs_1"}));
    // An empty value ends the sequence just as a missing option does.
    request.SetOption(u"UDs_1", u"", false);
    EXPECT_EQ(request.GetNumberedOptions(u"UDs_"), (std::vector<std::u16string>{u"UDs_0"}));
    EXPECT_TRUE(request.GetNumberedOptions(u"TDs_").empty());

    // The default counts only when the option is absent. A value that is present but not
    // recognised, such as "yes", is false even with a default of true.
    request.SetOption(u"Flag", u"True", false);
    EXPECT_TRUE(request.GetBoolOption(u"Flag", false));
    EXPECT_TRUE(request.GetBoolOption(u"Absent", true));
    EXPECT_FALSE(request.GetBoolOption(u"Absent", false));
    request.SetOption(u"Flag", u"yes", false);
    EXPECT_FALSE(request.GetBoolOption(u"Flag", true));
}

TEST_F(TranslationRequestTest, DocumentFormats)
{
    // Only the first 500 characters of the source are searched. The blanks put the XML marker past
    // that limit, while 495 blanks and the five characters of "<HTML" end exactly on it. One more
    // blank in the table below pushes the last letter out and the answer becomes "text".
    const std::u16string xmlAt600 = std::u16string(600, u' ') + u"<?xml version=\"1.0\"?>";
    const std::u16string exactly500 = std::u16string(495, u' ') + u"<HTML";
    ASSERT_EQ(exactly500.size(), 500u);
    struct Case {
        OptionMap options;
        std::u16string source;
        std::string expected;
    };
    // A TranslationFormat other than "txt" or "text" is returned as written, case included, and
    // beats the content. Those two leave the decision to the content, where the XML marker wins
    // over the HTML one even when it comes later. A flag option such as HTML or PDF also beats the
    // content, and RTF goes before XML when both are set. Flags with "0" or "no" count as not set.
    const Case cases[] = {
        {{}, u"Plain words.", "text"},
        {{}, u"<?XML Version=\"1.0\"?><a/>", "xml"},
        {{}, u"<!DOCTYPE HTML><p>x", "html"},
        {{}, u"<html><?xml version=\"1.0\"?>", "xml"},
        {{}, xmlAt600, "text"},
        {{}, exactly500, "html"},
        {{}, u" " + exactly500, "text"},
        {{{u"TranslationFormat", u"TXT"}}, u"<HTML>x</HTML>", "html"},
        {{{u"TranslationFormat", u"text"}}, u"<?xml version=\"1.0\"?>", "xml"},
        {{{u"TranslationFormat", u"rtf"}}, u"<html>", "rtf"},
        {{{u"TranslationFormat", u"Html"}}, u"x", "Html"},
        {{{u"HTML", u"true"}}, u"{\\rtf1 plain}", "html"},
        {{{u"RTF", u"1"}, {u"XML", u"1"}}, u"x", "rtf"},
        {{{u"DOC", u"True"}}, u"x", "doc"},
        {{{u"PDF", u"TRUE"}}, u"x", "pdf"},
        {{{u"XML", u"1"}}, u"x", "xml"},
        {{{u"HTML", u"0"}, {u"XML", u"no"}}, u"<html>", "html"},
    };
    for (const Case& c : cases) {
        TranslationRequest request;
        request.options = c.options;
        request.options.emplace(u"Keep", u"1");  // so no refill from the empty text
        EXPECT_EQ(request.GetDocumentFormat(c.source), c.expected) << testing::PrintToString(c.source);
        // The answer is also stored in the request, so the call changes the object.
        EXPECT_EQ(request.documentFormat, c.expected);
    }
}

}  // namespace
}  // namespace text
