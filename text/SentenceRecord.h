// One sentence of an engine's or a client's output: its positions, the translation's blanks, its correspondence.
#pragma once

#include "text/Correspondence.h"

#include <string>
#include <string_view>
#include <vector>

namespace text {

struct SentenceItem;

struct SentenceRecord {
    int origStartWS = 0;  // blank before the source sentence
    int start = 0;
    int length = 0;
    int origEndWS = 0;  // blank after the source sentence
    int tranStartWS = 0;
    int tranStart = 0;  // where the translation begins in the joined output
    int tranLength = 0;
    int tranEndWS = 0;
    Correspondence correspondence;
    std::u16string intermediateTranslation;  // the first hop's translation of a two-hop translation

    // Reads "OrigStartWS", "Start", "Length" and "OrigEndWS"; always true.
    bool ReadPositions(std::u16string_view text);
    // The "Sentence" element holding exactly the four positions.
    std::u16string WritePositions() const;
    // Fills the whole record from the text of one "Sentence" element.
    void FromXML(std::u16string_view text);
};

// The "Sentence" elements of the items' positions, one after another; sourceLength sizes the buffer.
std::u16string WriteItemPositions(const std::vector<SentenceItem>& items, std::size_t sourceLength);

}  // namespace text
