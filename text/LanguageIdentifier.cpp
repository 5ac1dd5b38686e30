// The language identifier: loading of the models and the scoring passes.
#include "text/LanguageIdentifier.h"

#include "text/IdentificationNormaliser.h"
#include "text/LanguageTable.h"

#include <algorithm>

namespace text {

namespace {

// Counted in n-gram start positions, not in bytes or words.
constexpr std::size_t kPassLength = 250;
// Below this many characters the score limits are widened, as short texts score worse in every language.
constexpr int kShortTextLength = 500;

bool Contains(const std::vector<std::string>& list, std::string_view code)
{
    return std::find(list.begin(), list.end(), code) != list.end();
}

}  // namespace

LanguageIdentifier::LanguageIdentifier() : LanguageIdentifier(IdentifierLanguages()) {}

LanguageIdentifier::LanguageIdentifier(std::span<const std::string> languages)
    : languages_(languages.begin(), languages.end())
{
}

LanguageIdentifier::~LanguageIdentifier() = default;

// IdentifyLanguage calls this while it holds section_, so the same thread must be able to enter
// the lock a second time.
void LanguageIdentifier::Load()
{
    foundation::CriticalSectionLock lock(&section_);
    if (loaded_) {
        return;
    }
    // Set before the reading starts, so a resource that is missing now is not looked for again by
    // later calls.
    loaded_ = true;
    for (const std::string& code : languages_) {
        std::u16string modelText;
        try {
            modelText = ReadTrigramResource(code);
        } catch (...) {
            modelText.clear();  // a resource that cannot be read counts as empty
        }
        if (!modelText.empty()) {
            // A model and its profile are added together, so the same index means the same
            // language in both lists. ScorePasses pairs them by index and depends on this.
            models_.push_back(std::make_unique<TrigramModel>(code, modelText));
            profiles_.push_back(std::make_unique<NgramProfile>(code));
        }
    }
}

std::vector<std::string> LanguageIdentifier::ModelCodes() const
{
    foundation::CriticalSectionLock lock(&section_);
    std::vector<std::string> codes;
    for (const auto& model : models_) {
        codes.push_back(model->Code());
    }
    return codes;
}

// The pointer stays owned by models_. The function takes no lock itself; ScorePasses calls it
// under the one held by IdentifyLanguage.
TrigramModel* LanguageIdentifier::FindModel(std::string_view code)
{
    for (const auto& model : models_) {
        if (model->Code() == code) {
            return model.get();
        }
    }
    return nullptr;
}

LanguageIdentification LanguageIdentifier::IdentifyLanguage(std::u16string_view text)
{
    foundation::CriticalSectionLock lock(&section_);
    Load();
    LanguageIdentification result;
    if (models_.empty() || text.empty()) {
        return result;
    }

    std::u16string normalised;
    bool padded = false;
    std::vector<std::string> candidates;
    std::string decided = NormaliseForIdentification(text, normalised, padded, true, candidates);
    // A language decided by the script alone is returned as sure, with no candidates and a
    // processed length of 0, because nothing was scored.
    if (!decided.empty()) {
        result.code = std::move(decided);
        result.confidence = 0;
        return result;
    }

    // Profiles and exclusion flags outlive a call. Both are reset here, or the n-grams and dropped
    // languages of the previous text would affect this one.
    for (const auto& profile : profiles_) {
        profile->Clear();
    }
    for (const auto& model : models_) {
        model->excluded = !Contains(candidates, model->Code());
    }
    ScorePasses(normalised, padded, result);
    return result;
}

void LanguageIdentifier::ScorePasses(const std::u16string& normalised, bool padded, LanguageIdentification& result)
{
    // Kept in step with the excluded flags: each place below that excludes a model also lowers
    // this count, which ends the loop once a single language is left.
    int remaining = static_cast<int>(std::count_if(models_.begin(), models_.end(),
                                                   [](const auto& model) { return !model->excluded; }));
    // The number of n-gram start positions: a padded text's last two characters start no trigram.
    const long long length = static_cast<long long>(normalised.size()) - (padded ? 2 : 0);
    long long position = 0;
    auto& candidates = result.candidates;

    while (position < length && remaining > 1) {
        // The list is rebuilt in each pass, since the new scores cover all the text read so far
        // and replace the old ones.
        candidates.clear();
        const long long end = std::min<long long>(position + kPassLength, length);
        result.processedLength += static_cast<int>(end - position);

        for (std::size_t i = 0; i < models_.size(); ++i) {
            TrigramModel& model = *models_[i];
            if (model.excluded) {
                continue;
            }
            NgramProfile& profile = *profiles_[i];
            const int n = GetWordMode(profile.Code());
            // The profile is not cleared between passes, so counts add up. The end limits only
            // where an n-gram starts; a trigram starting at 249 reads on into the next pass's
            // characters, and none is lost at the border.
            profile.AddNgrams(normalised, static_cast<std::size_t>(position), static_cast<std::size_t>(end), n);
            const float score = ScoreProfile(model, profile);
            const std::size_t ngramLength =
                profile.Counts().empty() ? static_cast<std::size_t>(n) : profile.Counts().begin()->first.size();
            // For trigrams the cutoff of 20000 gives a limit of 200, and for single characters
            // 40000 gives 400. Up to 500 characters these become 280 and 560, so a trigram score
            // of 250 survives two full passes but not the third.
            int limit = ScoreCutoff(ngramLength) / 100;
            if (result.processedLength <= kShortTextLength) {
                limit = static_cast<int>(limit * 1.4);
            }
            if (score < static_cast<float>(limit)) {
                candidates.push_back({model.Code(), score, 0});
            } else {
                // The exclusion lasts for the rest of this text; later passes neither extend nor
                // score this language's profile.
                model.excluded = true;
                --remaining;
            }
        }
        position += kPassLength;

        // Equal scores are ordered by code, so the answer does not depend on the order of the
        // models.
        std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
            return a.score < b.score || (a.score == b.score && a.code < b.code);
        });
        // Every language scored over its limit. In the first pass this leaves the code empty; in a
        // later pass the code found by the pass before stays, marked unsure.
        if (candidates.empty()) {
            result.confidence = 3;
            return;
        }
        result.code = candidates.front().code;
        const float best = candidates.front().score;
        for (auto& candidate : candidates) {
            candidate.ratio = candidate.score / best;
        }
        // A lone candidate has no rival and counts as sure. Otherwise the runner-up decides:
        // scores of 100 and 130 after 250 characters give a ratio of 1.3, which is class 2,
        // lowered to 1 for the length, and the loop stops.
        result.confidence = candidates.size() == 1 ? 0 : ClassifyConfidence(candidates[1].ratio, result.processedLength);
        if (result.confidence <= 1) {
            break;
        }

        // Languages already far behind the best are left out of the later passes.
        if (candidates.size() >= 3 && position < length) {
            // The list is sorted, so the largest ratios are at the back. The second candidate's
            // class was just found to be above 1, so at least two languages remain. After the last
            // pass nothing is removed, and the result keeps its full ranking.
            while (candidates.size() > 1 && ClassifyConfidence(candidates.back().ratio, result.processedLength) <= 1) {
                if (TrigramModel* model = FindModel(candidates.back().code); model != nullptr && !model->excluded) {
                    model->excluded = true;
                    --remaining;
                }
                candidates.pop_back();
            }
        }
    }

    // The two Chinese variants share most characters: when they lead, the third candidate tells how sure it is.
    if (candidates.size() >= 2 && candidates[0].code.size() > 2 && candidates[1].code.size() > 2) {
        // Of the table's codes only zh_s and zh_t are longer than two characters. Their closeness
        // to each other would make the result look unsure, so the runner-up's ratio is passed over
        // here.
        result.confidence = candidates.size() == 2 ? 0 : ClassifyConfidence(candidates[2].ratio, result.processedLength);
    }
}

LanguageIdentifier& GetLanguageIdentifier()
{
    // A function-local static is created once even when several threads ask first.
    static LanguageIdentifier identifier;
    // Initialising a second static runs Load once and makes other first callers wait until the
    // models have been read.
    static const bool loaded = (identifier.Load(), true);
    (void)loaded;
    return identifier;
}

}  // namespace text
