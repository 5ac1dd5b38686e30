// Reading and writing the "Sentence" element.
#include "text/SentenceRecord.h"

#include "text/DecimalNumbers.h"
#include "text/ElementReading.h"
#include "text/OptionList.h"
#include "text/SentenceSplitter.h"
#include "text/XMLBuilders.h"

namespace text {
namespace {

// Carries sentence positions between the number fields of a record and the XML text of a
// "Sentence" element. Reading fetches each element by its tag and keeps either its number or the
// length of its text. Writing goes from splitter items through temporary records, so that
// WritePositions alone sets the layout.
int ElementNumber(std::u16string_view text, std::u16string_view tag)
{
    return ParseDecimal(GetElementTextW(text, tag));
}

// Measures the element's text in UTF-16 units and drops the text itself: two blanks give 2.
int ElementLength(std::u16string_view text, std::u16string_view tag)
{
    return static_cast<int>(GetElementTextW(text, tag).size());
}

}  // namespace

bool SentenceRecord::ReadPositions(std::u16string_view text)
{
    origStartWS = ElementNumber(text, u"OrigStartWS");
    origEndWS = ElementNumber(text, u"OrigEndWS");
    start = ElementNumber(text, u"Start");
    length = ElementNumber(text, u"Length");
    return true;
}

std::u16string SentenceRecord::WritePositions() const
{
    return MakeElement(u"Sentence", MakeElement(u"OrigStartWS", IntToWString(origStartWS)) +
                                        MakeElement(u"Start", IntToWString(start)) +
                                        MakeElement(u"Length", IntToWString(length)) +
                                        MakeElement(u"OrigEndWS", IntToWString(origEndWS)));
}

void SentenceRecord::FromXML(std::u16string_view text)
{
    ReadPositions(text);
    tranStartWS = ElementLength(text, u"TranStartWS");
    tranEndWS = ElementLength(text, u"TranEndWS");
    // Counts from this sentence's own leading blank, so two blanks give 2; the lengths of earlier
    // sentences are not added here.
    tranStart = tranStartWS;
    tranLength = ElementLength(text, u"Translation");
    correspondence.FromXML(GetElementTextW(text, u"Correspondance"));
    intermediateTranslation = GetElementTextW(text, u"IntermediateTranslation");
}

std::u16string WriteItemPositions(const std::vector<SentenceItem>& items, std::size_t sourceLength)
{
    std::u16string sentences;
    // A starting size of five units for each source unit; the string still grows when the elements
    // need more.
    sentences.reserve(sourceLength * 5);
    for (const SentenceItem& item : items) {
        // The translation fields keep their zeros, since WritePositions does not write them.
        SentenceRecord record;
        record.origStartWS = item.leadingLength;
        record.start = item.start;
        record.length = item.length;
        record.origEndWS = item.trailingLength;
        sentences += record.WritePositions();
    }
    return sentences;
}

}  // namespace text
