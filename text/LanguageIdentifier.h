// The process-wide language identifier: a script pre-filter, then n-gram scoring among the candidates.
#pragma once

#include "foundation/Synchronisation.h"
#include "text/LanguageIdentification.h"
#include "text/NgramProfile.h"
#include "text/TrigramModel.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace text {

class LanguageIdentifier {
public:
    // An identifier of the given languages (by default the identifier's own list), with no models read yet.
    LanguageIdentifier();
    explicit LanguageIdentifier(std::span<const std::string> languages);
    ~LanguageIdentifier();
    LanguageIdentifier(const LanguageIdentifier&) = delete;
    LanguageIdentifier& operator=(const LanguageIdentifier&) = delete;

    // Reads the "TRIG" model of every language from the current resource module, the first time only.
    // A language whose resource is missing or empty gets no model; the pre-filter can still decide it.
    void Load();

    // Identifies the language of the text; one identification at a time. Never throws for any text.
    LanguageIdentification IdentifyLanguage(std::u16string_view text);

    // The codes of the loaded models, in model order.
    std::vector<std::string> ModelCodes() const;

private:
    // Scores pass after pass of 250 characters until the best language stands out or one is left.
    void ScorePasses(const std::u16string& normalised, bool padded, LanguageIdentification& result);
    TrigramModel* FindModel(std::string_view code);

    mutable foundation::CriticalSection section_;
    bool loaded_ = false;
    std::vector<std::string> languages_;
    std::vector<std::unique_ptr<TrigramModel>> models_;
    std::vector<std::unique_ptr<NgramProfile>> profiles_;
};

// The process-wide identifier: created and loaded on the first call, kept until the process exits. The
// server calls it once during its first-request set-up, so that no request pays for reading the models.
LanguageIdentifier& GetLanguageIdentifier();

}  // namespace text
