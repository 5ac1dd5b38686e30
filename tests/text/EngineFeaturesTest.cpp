// The engine features text: its exact form, reading it back with and without the escaping layer, supports.
#include "text/EngineFeatures.h"
#include "text/XMLEscaping.h"

#include <gtest/gtest.h>

namespace text {
namespace {

// Checks that an engine features record and its text form turn into each other. One test pins the
// exact text, one takes a full record there and back, and two feed the parser values and lists at
// the edges of the format. Parse has to accept the inner elements both escaped and plain. A change
// of element names or order must therefore be made in the pinned text and in the hand-written
// inputs alike.
TEST(EngineFeatures, ARecordWithoutListsIsSevenEscapedElements)
{
    EngineFeatures record;
    record.vendorCode = u"X";
    // Support value 1 is written as S; the browsing support left at its default comes out as N.
    record.alternateWordSupport = 1;
    // The outer element is plain while everything within it is escaped, and each inner element
    // ends with a raw line break. Empty lists and dictionaries add no element, but the top-level
    // features element is written even when empty.
    const std::u16string expected =
        u"<Features>"
        u"&lt;VendorCode&gt;X&lt;/VendorCode&gt;\n"
        u"&lt;SupportAlternateWord&gt;S&lt;/SupportAlternateWord&gt;\n"
        u"&lt;SupportsDictionaryBrowsing&gt;N&lt;/SupportsDictionaryBrowsing&gt;\n"
        u"&lt;IsCompositeEngine&gt;0&lt;/IsCompositeEngine&gt;\n"
        u"&lt;SupportCreatingUDs&gt;0&lt;/SupportCreatingUDs&gt;\n"
        u"&lt;SupportDeletingUDs&gt;0&lt;/SupportDeletingUDs&gt;\n"
        u"&lt;TopLevelFeatures&gt;&lt;/TopLevelFeatures&gt;\n"
        u"</Features>\n";
    EXPECT_EQ(record.Serialize(), expected);
    EngineFeatures read;
    read.Parse(expected);
    EXPECT_EQ(read, record);
}

EngineFeatures FullRecord()
{
    EngineFeatures record;
    // The ampersand must survive both escaping and unescaping, and the ö shows that letters
    // outside ASCII do too.
    record.vendorCode = u"Vendor & Söhne";
    record.alternateWordSupport = 2;
    record.dictionaryBrowsingSupport = 2;
    record.compositeEngine = true;
    record.canCreateUserDictionaries = true;
    record.topLevelFeatures = {{u"Domain", u"law"}, {u"Quality", u"high"}};
    EngineFeature formality{u"Formality", u"Formality", u"list", u"plain", {{u"plain", u"Plain"}, {u"polite", u"Polite"}}};
    EngineFeature spelling{u"Spelling", u"Spelling", u"bool", u"1", {}};
    // The second list has a name but no display name and no features, and the spelling feature has
    // no values. Such partly empty entries must still read back.
    record.featureLists = {{u"Style", u"Style", true, {formality, spelling}}, {u"Empty", u"", false, {}}};
    record.technicalDictionaries = {{u"Law", u"Law"}, {u"IT", u"Computing"}};
    record.userDictionaries = {u"Mine", u"Yours"};
    return record;
}

TEST(EngineFeatures, EveryPartReadsBackWithOrWithoutTheEscapingLayer)
{
    const EngineFeatures record = FullRecord();
    const std::u16string text = record.Serialize();
    EngineFeatures fromEscaped;
    fromEscaped.Parse(text);
    EXPECT_EQ(fromEscaped, record);
    EngineFeatures fromPlain;
    // Unescaping the whole text once removes the layer around the inner elements, so Parse meets
    // plain tags here.
    fromPlain.Parse(UnescapeXML(text));
    EXPECT_EQ(fromPlain, record);
}

TEST(EngineFeatures, SupportsOutsideTheLettersAreNotWrittenOrRead)
{
    EngineFeatures record;
    // Both values lie outside 0 to 2, the range that has letters, so the whole element is left out
    // instead of being written with a substitute.
    record.alternateWordSupport = 7;
    record.dictionaryBrowsingSupport = -1;
    const std::u16string text = UnescapeXML(record.Serialize());
    EXPECT_EQ(text.find(u"SupportAlternateWord"), std::u16string::npos);
    EXPECT_EQ(text.find(u"SupportsDictionaryBrowsing"), std::u16string::npos);

    struct Case {
        const char16_t* alternate;
        const char16_t* browsing;
        int alternateValue;
        int browsingValue;
    };
    const Case cases[] = {
        {u"N", u"N", 0, 0}, {u"S", u"B", 1, 1}, {u"I", u"E", 2, 2},
        // Another letter, or a letter of the other support, leaves the value.
        {u"Q", u"S", 0, 0}, {u"B", u"I", 0, 0},
    };
    for (const Case& c : cases) {
        EngineFeatures read;
        // There is no surrounding Features element, so Parse must find the elements without it.
        read.Parse(std::u16string(u"<SupportAlternateWord>") + c.alternate + u"</SupportAlternateWord>" +
                   u"<SupportsDictionaryBrowsing>" + c.browsing + u"</SupportsDictionaryBrowsing>");
        // The pointer difference prints the row number of the failing case.
        EXPECT_EQ(read.alternateWordSupport, c.alternateValue) << &c - cases;
        EXPECT_EQ(read.dictionaryBrowsingSupport, c.browsingValue) << &c - cases;
    }
}

TEST(EngineFeatures, EmptyListsAndDictionariesAreSkipped)
{
    EngineFeatures read;
    // Each kind of entry appears once empty and once with some content, and only the second may be
    // kept: two FL elements give one list, its two F elements one feature, and the two V elements
    // one value.
    read.Parse(u"<IsCompositeEngine>true</IsCompositeEngine><TopLevelFeatures></TopLevelFeatures>"
               u"<FL></FL><FL><Name>A</Name><UIName></UIName><SourceLanguage>1</SourceLanguage><F></F>"
               u"<F><Name>f</Name><UIName></UIName><Type></Type><DefaultValue></DefaultValue><V></V>"
               u"<V><UIName>v</UIName></V></F></FL>"
               u"<TD></TD><TD><UIName>Only UI</UIName></TD><UD></UD><UD>Mine</UD>");
    // Only the text is "true" here, not 1, and it does not switch the flag on.
    EXPECT_FALSE(read.compositeEngine);
    // ASSERT stops the test here, because the next lines index the first element, which an empty
    // vector does not have.
    ASSERT_EQ(read.featureLists.size(), 1u);
    EXPECT_EQ(read.featureLists[0].name, u"A");
    EXPECT_TRUE(read.featureLists[0].sourceLanguage);
    ASSERT_EQ(read.featureLists[0].features.size(), 1u);
    EXPECT_EQ(read.featureLists[0].features[0].name, u"f");
    ASSERT_EQ(read.featureLists[0].features[0].values.size(), 1u);
    // One filled part is enough to keep an entry: this value has a display name but no name, as
    // does the technical dictionary below.
    EXPECT_EQ(read.featureLists[0].features[0].values[0], (EngineFeatureValue{u"", u"v"}));
    EXPECT_EQ(read.technicalDictionaries, (std::vector<TechnicalDictionaryInfo>{{u"", u"Only UI"}}));
    EXPECT_EQ(read.userDictionaries, std::vector<std::u16string>{u"Mine"});
}

}  // namespace
}  // namespace text
