// Word correspondence between a sentence and its translation, in the "Correspondance" XML element.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace text {

// A range of a sentence or of its translation; number links source ranges with translation ranges
// (-1 for none) and extra is carried unchanged.
struct CorrespondenceRange {
    int start = 0;
    int length = 0;
    int number = 0;
    int extra = 0;

    // "start length number extra".
    std::u16string ToText() const;
    // Reads up to four numbers; the ones missing stay 0.
    static CorrespondenceRange FromText(std::u16string_view text);

    bool operator==(const CorrespondenceRange&) const = default;
};

// One shared word entry: the texts of its "D" and "P" elements.
struct WordInfo {
    std::u16string D;
    std::u16string P;

    // The "D" element unless D is empty, then the "P" element unless P is empty.
    std::u16string ToXML() const;

    bool operator==(const WordInfo&) const = default;
};

struct Correspondence {
    std::vector<WordInfo> words;
    std::vector<CorrespondenceRange> sourceRanges;
    std::vector<CorrespondenceRange> translationRanges;

    // The "Correspondance" element with "Shared", "Source" and "Trans"; empty when there are no words.
    std::u16string ToXML() const;
    // Replaces the three lists from a text holding "Shared", "Source" and "Trans" elements.
    void FromXML(std::u16string_view text);

    bool operator==(const Correspondence&) const = default;
};

}  // namespace text
