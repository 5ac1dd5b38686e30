// Writing and reading the "Correspondance" element; values pass without escaping.
#include "text/Correspondence.h"

#include "text/DecimalNumbers.h"
#include "text/ElementReading.h"
#include "text/OptionList.h"
#include "text/XMLBuilders.h"

namespace text {
namespace {

// Calls visit with the text of each successive element of that tag.
template <typename Visit>
void ForEachElement(std::u16string_view text, std::u16string_view tag, Visit visit)
{
    std::ptrdiff_t position = 0;
    while (true) {
        std::u16string value = GetElementText(text, tag, position);
        // The end is told by a negative position and not by an empty value, so an element with no
        // content is still visited.
        if (position < 0) {
            return;
        }
        visit(value);
    }
}

void ReadRanges(std::u16string_view text, std::vector<CorrespondenceRange>& ranges)
{
    // Appends to the ranges already there, so a caller that wants only the new ones clears the
    // vector first, as Correspondence::FromXML does.
    ForEachElement(text, u"W", [&](const std::u16string& value) { ranges.push_back(CorrespondenceRange::FromText(value)); });
}

std::u16string WriteRanges(const std::vector<CorrespondenceRange>& ranges)
{
    std::u16string out;
    for (const CorrespondenceRange& range : ranges) {
        out += MakeElement(u"W", range.ToText());
    }
    return out;
}

}  // namespace

// The order start, length, number, extra is the format itself; FromText fills the fields by
// position and must keep the same order.
std::u16string CorrespondenceRange::ToText() const
{
    return IntToWString(start) + u" " + IntToWString(length) + u" " + IntToWString(number) + u" " + IntToWString(extra);
}

CorrespondenceRange CorrespondenceRange::FromText(std::u16string_view text)
{
    // Scans like "%d %d %d %d": each number after optional blanks; the scan stops at the first miss.
    CorrespondenceRange range;
    int* fields[] = {&range.start, &range.length, &range.number, &range.extra};
    std::size_t i = 0;
    for (int* field : fields) {
        while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) {
            ++i;
        }
        // The sign lies inside the part handed to ParseDecimal, while digits marks where the
        // number proper begins. A sign with no digit after it therefore counts as a miss.
        std::size_t begin = i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            ++i;
        }
        std::size_t digits = i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            ++i;
        }
        // The fields not yet reached keep their initial values. From "3 -4 x 9" the start becomes
        // 3 and the length -4; the scan stops at x, and the 9 is never read.
        if (i == digits) {
            break;
        }
        *field = ParseDecimal(text.substr(begin, i - begin));
    }
    return range;
}

// Empty members get no element. A word with both empty gives an empty text, yet
// Correspondence::ToXML still makes an E for it, which keeps the later words in their places.
std::u16string WordInfo::ToXML() const
{
    std::u16string out;
    if (!D.empty()) {
        out += MakeElement(u"D", D);
    }
    if (!P.empty()) {
        out += MakeElement(u"P", P);
    }
    return out;
}

std::u16string Correspondence::ToXML() const
{
    // Without words nothing is written, even if there are ranges, so those ranges do not survive a
    // round trip.
    if (words.empty()) {
        return {};
    }
    std::u16string shared;
    for (const WordInfo& word : words) {
        shared += MakeElement(u"E", word.ToXML());
    }
    return MakeElement(u"Correspondance", MakeElement(u"Shared", shared) + MakeElement(u"Source", WriteRanges(sourceRanges)) +
                                              MakeElement(u"Trans", WriteRanges(translationRanges)));
}

void Correspondence::FromXML(std::u16string_view text)
{
    // The record may be filled more than once, and the readers below only append.
    words.clear();
    sourceRanges.clear();
    translationRanges.clear();

    const std::u16string shared = GetElementTextW(text, u"Shared");
    // The shortest entry, an E element with no content, takes 7 characters, so this is an upper
    // bound: 70 characters hold at most 10 entries.
    words.reserve(shared.size() / 7);
    ForEachElement(shared, u"E", [&](const std::u16string& entry) {
        words.push_back(WordInfo{GetElementTextW(entry, u"D"), GetElementTextW(entry, u"P")});
    });
    // The word count is just a guess at the number of ranges. Nothing requires the three lists to
    // have the same length, so code that walks them together must check each size.
    sourceRanges.reserve(words.size());
    ReadRanges(GetElementTextW(text, u"Source"), sourceRanges);
    translationRanges.reserve(sourceRanges.size());
    ReadRanges(GetElementTextW(text, u"Trans"), translationRanges);
}

}  // namespace text
