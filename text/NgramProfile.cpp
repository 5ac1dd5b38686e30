// N-gram profiles and their scoring against trigram models.
#include "text/NgramProfile.h"

#include <algorithm>

namespace text {

void NgramProfile::AddNgrams(std::u16string_view text, std::size_t from, std::size_t to, int n)
{
    const std::size_t length = n > 0 ? static_cast<std::size_t>(n) : 1;
    // Near the end of the text substr returns fewer than n characters. A caller that wants only
    // full trigrams must stop two positions before the end, as ScorePasses does for padded text.
    for (std::size_t position = from; position < to && position < text.size(); ++position) {
        AddNgram(text.substr(position, length), 1);
    }
}

void NgramProfile::AddNgram(std::u16string_view ngram, int count)
{
    if (ngram == u" ") {
        return;
    }
    auto found = counts_.find(ngram);
    if (found == counts_.end()) {
        counts_.emplace(std::u16string(ngram), count);
    } else {
        found->second += count;
    }
}

int MissPenalty(std::size_t ngramLength)
{
    return ngramLength < 2 ? 60000 : 30000;
}

int ScoreCutoff(std::size_t ngramLength)
{
    return MissPenalty(ngramLength) * 2 / 3;
}

float ScoreProfile(const TrigramModel& model, const NgramProfile& profile)
{
    const auto& counts = profile.Counts();
    const auto& values = model.Values();
    if (counts.empty() || values.empty()) {
        // At least 99999, far above the largest limit in ScorePasses, so a language with nothing
        // to compare is dropped.
        return static_cast<float>(std::max<std::size_t>(99999, 2000 * counts.size()));
    }
    const std::size_t length = counts.begin()->first.size();
    const int penalty = MissPenalty(length);
    const int cutoff = ScoreCutoff(length);
    float total = 0;
    long long sumOfCounts = 0;
    for (const auto& [ngram, count] : counts) {
        auto found = values.find(ngram);
        // A known trigram costs at most 20000 and a missing one 30000, so even a rare known one
        // beats a miss.
        const int cost = found == values.end() ? penalty : std::min(found->second, cutoff);
        total += static_cast<float>(static_cast<long long>(cost) * count);
        sumOfCounts += count;
    }
    // Three occurrences at cost 10000 and one miss at 30000 total 60000, which gives 600 / 4 =
    // 150.
    return (total / 100.0f) / static_cast<float>(sumOfCounts);
}

}  // namespace text
