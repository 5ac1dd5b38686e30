// The n-grams of the part of a text read so far, and their score against a language's model.
#pragma once

#include "text/TrigramModel.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace text {

// N-gram to count, ordered by n-gram so that scores are summed in the same order every time.
using NgramCounts = std::map<std::u16string, int, std::less<>>;

class NgramProfile {
public:
    explicit NgramProfile(std::string code) : code_(std::move(code)) {}

    const std::string& Code() const { return code_; }
    const NgramCounts& Counts() const { return counts_; }

    // Counts the n characters starting at every position from `from` up to but not including `to`.
    void AddNgrams(std::u16string_view text, std::size_t from, std::size_t to, int n);
    // Adds the count; a lone blank is not counted.
    void AddNgram(std::u16string_view ngram, int count);
    void Clear() { counts_.clear(); }

private:
    std::string code_;
    NgramCounts counts_;
};

// The cost of an n-gram the model lacks, and the most that one the model has can cost.
int MissPenalty(std::size_t ngramLength);
int ScoreCutoff(std::size_t ngramLength);

// The mean cost per n-gram of the profile under the model, divided by 100: lower is more alike.
float ScoreProfile(const TrigramModel& model, const NgramProfile& profile);

}  // namespace text
