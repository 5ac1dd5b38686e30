// The correspondence, sentence and alternatives records, written and read byte for byte.
#include "text/AlternativeInfo.h"
#include "text/SentenceRecord.h"

#include <gtest/gtest.h>

namespace text {
namespace {

// Checks the XML forms of the correspondence, sentence and alternatives records against literal
// text and by reading them back. The one-word correspondence built here and the literal
// kOneWordXml are two forms of the same value. The sentence and alternatives tests embed that pair
// in larger records, so a change to the written form must be made in the constant as well. Each
// test builds its own records and shares nothing else, so their order does not matter.
Correspondence OneWord()
{
    Correspondence c;
    c.words = {{u"run", u""}};
    c.sourceRanges = {{0, 3, 1, 0}};
    c.translationRanges = {{4, 6, 1, 0}};
    return c;
}

// Line ends are part of the expected text: one follows each closing tag, none follows an opening
// tag. The empty second text of the pair writes no P element.
const std::u16string kOneWordXml = u"<Correspondance><Shared><E><D>run</D>\n"
                                   u"</E>\n"
                                   u"</Shared>\n"
                                   u"<Source><W>0 3 1 0</W>\n"
                                   u"</Source>\n"
                                   u"<Trans><W>4 6 1 0</W>\n"
                                   u"</Trans>\n"
                                   u"</Correspondance>\n";

TEST(Correspondence, WritesAndReadsBack)
{
    EXPECT_EQ(OneWord().ToXML(), kOneWordXml);
    Correspondence read;
    read.words = {{u"stale", u"stale"}};  // reading replaces what was there
    read.FromXML(kOneWordXml);
    EXPECT_EQ(read, OneWord());
}

TEST(Correspondence, SeveralWordsWithBothTexts)
{
    Correspondence c;
    // The pairs cover both texts, the second alone, and neither. An empty pair still writes an E
    // element, so the number of pairs survives reading.
    c.words = {{u"a", u"N"}, {u"", u"V"}, {u"", u""}};
    // The range lists need not match the words in length: here two source ranges and one
    // translation range go with three pairs.
    c.sourceRanges = {{0, 1, 1, 0}, {2, 3, -1, 7}};
    c.translationRanges = {{0, 2, 1, 0}};
    const std::u16string xml = c.ToXML();
    EXPECT_NE(xml.find(u"<E><D>a</D>\n<P>N</P>\n</E>\n<E><P>V</P>\n</E>\n<E></E>\n"), std::u16string::npos);
    Correspondence read;
    read.FromXML(xml);
    EXPECT_EQ(read, c);
}

TEST(Correspondence, RangesWithoutWordsWriteNothing)
{
    Correspondence c;
    // Without words the whole element is left out, so ranges that stand alone are lost when a
    // record is written.
    c.sourceRanges = {{0, 3, 1, 0}};
    EXPECT_EQ(c.ToXML(), u"");
}

TEST(Correspondence, RangeTexts)
{
    struct Case {
        std::u16string text;
        CorrespondenceRange expected;
    };
    // Reading stops at the first thing that is not a number and leaves the remaining fields zero:
    // "7 y 8" gives 7, 0, 0, 0, and the 8 is not picked up. Numbers after the fourth are ignored.
    const Case cases[] = {
        {u"5 2", {5, 2, 0, 0}},        {u"1 2 3 4", {1, 2, 3, 4}}, {u" -1  +2 3 4 9", {-1, 2, 3, 4}},
        {u"", {0, 0, 0, 0}},           {u"x 1", {0, 0, 0, 0}},     {u"7 y 8", {7, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CorrespondenceRange::FromText(c.text), c.expected);
    }
}

TEST(SentenceRecord, WritesPositions)
{
    SentenceRecord record;
    record.origStartWS = 1;
    record.start = 10;
    record.length = 25;
    record.origEndWS = 2;
    EXPECT_EQ(record.WritePositions(), u"<Sentence><OrigStartWS>1</OrigStartWS>\n"
                                       u"<Start>10</Start>\n"
                                       u"<Length>25</Length>\n"
                                       u"<OrigEndWS>2</OrigEndWS>\n"
                                       u"</Sentence>\n");
    SentenceRecord read;
    EXPECT_TRUE(read.ReadPositions(record.WritePositions()));
    EXPECT_EQ(read.start, 10);
    EXPECT_EQ(read.length, 25);
    EXPECT_EQ(read.origStartWS, 1);
    EXPECT_EQ(read.origEndWS, 2);
}

TEST(SentenceRecord, ReadsTheWholeRecord)
{
    SentenceRecord record;
    // The elements are read here without a Sentence element around them. Numbers are read
    // leniently: a leading blank is skipped, "4x" gives 4, and a negative length is kept.
    record.FromXML(u"<OrigStartWS> 3</OrigStartWS><Start>4x</Start><Length>-2</Length>"
                   u"<TranStartWS>  </TranStartWS><Translation>Guten Tag</Translation><TranEndWS> </TranEndWS>" +
                   kOneWordXml + u"<IntermediateTranslation>a &amp; b</IntermediateTranslation>");
    EXPECT_EQ(record.origStartWS, 3);
    EXPECT_EQ(record.start, 4);
    EXPECT_EQ(record.length, -2);
    // OrigEndWS is absent from the input, which reads as zero.
    EXPECT_EQ(record.origEndWS, 0);
    // The translation's positions come from the lengths of its texts, not from written numbers:
    // two blanks before it give a start of 2, "Guten Tag" gives length 9, and one blank follows.
    EXPECT_EQ(record.tranStartWS, 2);
    EXPECT_EQ(record.tranStart, 2);
    EXPECT_EQ(record.tranLength, 9);
    EXPECT_EQ(record.tranEndWS, 1);
    EXPECT_EQ(record.correspondence, OneWord());
    EXPECT_EQ(record.intermediateTranslation, u"a &amp; b");  // kept as it stands
}

TEST(SentenceRecord, MissingElementsGiveZeros)
{
    SentenceRecord record;
    record.FromXML(u"<Other>1</Other>");
    EXPECT_EQ(record.start, 0);
    EXPECT_EQ(record.tranLength, 0);
    EXPECT_TRUE(record.correspondence.words.empty());
    EXPECT_TRUE(record.intermediateTranslation.empty());
}

TEST(AlternativeInfo, EscapesSourceAndTranslationOnly)
{
    AlternativeInfo info;
    info.FromXML(u"<AlternativesInfo><t:sourceText>&lt;b&gt;</t:sourceText>\n<Translation>x &amp; y</Translation>\n"
                 u"<index>3</index>\n</AlternativesInfo>\n");
    EXPECT_EQ(info.sourceText, u"<b>");
    EXPECT_EQ(info.translation, u"x & y");
    EXPECT_EQ(info.index, 3);
    // The texts decoded on reading are escaped again on writing. The empty correspondence and
    // intermediate translation write no elements.
    EXPECT_EQ(info.ToXML(), u"<AlternativesInfo><t:sourceText>&lt;b&gt;</t:sourceText>\n"
                            u"<Translation>x &amp; y</Translation>\n"
                            u"<index>3</index>\n"
                            u"</AlternativesInfo>\n");
}

TEST(AlternativeInfo, RoundTripWithCorrespondenceAndIntermediate)
{
    AlternativeInfo info;
    info.sourceText = u"run";
    info.translation = u"laufen";
    info.correspondence = OneWord();
    info.index = 2;
    info.intermediateTranslation = u"courir";
    const std::u16string xml = info.ToXML();
    // One search string spans all three elements, so it also fixes their order and that nothing
    // stands between them.
    EXPECT_NE(xml.find(kOneWordXml + u"<index>2</index>\n<IntermediateTranslation>courir</IntermediateTranslation>\n"),
              std::u16string::npos);
    AlternativeInfo read;
    read.FromXML(xml);
    EXPECT_EQ(read.sourceText, info.sourceText);
    EXPECT_EQ(read.translation, info.translation);
    EXPECT_EQ(read.correspondence, info.correspondence);
    EXPECT_EQ(read.index, 2);
    EXPECT_EQ(read.intermediateTranslation, u"courir");
}

}  // namespace
}  // namespace text
