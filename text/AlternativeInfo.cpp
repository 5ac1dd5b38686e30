// Reading and writing the "AlternativesInfo" element.
#include "text/AlternativeInfo.h"

#include "text/DecimalNumbers.h"
#include "text/ElementReading.h"
#include "text/OptionList.h"
#include "text/XMLBuilders.h"
#include "text/XMLEscaping.h"

namespace text {

// Each field is looked up by its tag in the same text, so the order of the elements does not
// matter. The correspondence is given the whole text too and finds its own parts.
void AlternativeInfo::FromXML(std::u16string_view text)
{
    sourceText = UnescapeXML(GetElementTextW(text, u"t:sourceText"));
    translation = UnescapeXML(GetElementTextW(text, u"Translation"));
    index = ParseDecimal(GetElementTextW(text, u"index"));
    correspondence.FromXML(text);
    // Taken without unescaping, because ToXML writes it without escaping; the two must change
    // together.
    intermediateTranslation = GetElementTextW(text, u"IntermediateTranslation");
}

std::u16string AlternativeInfo::ToXML() const
{
    std::u16string value = MakeElement(u"t:sourceText", EscapeXML(sourceText)) +
                           MakeElement(u"Translation", EscapeXML(translation)) + correspondence.ToXML() +
                           MakeElement(u"index", IntToWString(index));
    // An empty intermediate translation gets no element at all, just as a correspondence without
    // words adds nothing.
    if (!intermediateTranslation.empty()) {
        value += MakeElement(u"IntermediateTranslation", intermediateTranslation);
    }
    return MakeElement(u"AlternativesInfo", value);
}

}  // namespace text
