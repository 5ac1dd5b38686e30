// The answer of language identification: the language, how sure it is, and the ranked candidates.
#pragma once

#include <string>
#include <vector>

namespace text {

struct LanguageCandidate {
    std::string code;
    float score = 0;  // lower is better
    float ratio = 0;  // score divided by the best candidate's score
};

struct LanguageIdentification {
    std::string code;         // empty when no language was found
    int confidence = 3;       // 0 (sure) to 3 (unsure, or no answer)
    int processedLength = 0;  // characters of the normalised text that were scored
    std::vector<LanguageCandidate> candidates;  // best first
};

// How far apart a ratio of scores puts two languages, from 0 (far apart) to 3 (too close to tell), after
// reading the given number of characters: more text makes the same ratio more telling.
int ClassifyConfidence(float ratio, int length);

}  // namespace text
