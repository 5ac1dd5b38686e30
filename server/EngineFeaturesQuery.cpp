// Asking engines for their features, combining the two of a two-engine pair, and the cache in front.
#include "server/EngineFeaturesQuery.h"

#include "server/EngineCalls.h"
#include "server/EngineCatalogue.h"
#include "server/EngineFeaturesCache.h"
#include "server/EnginePool.h"
#include "server/ObjectCreation.h"
#include "server/RequestContext.h"
#include "foundation/FeatureCachePrefs.h"
#include "platform/CodePages.h"
#include "text/EngineFeatures.h"
#include "text/XMLEscaping.h"

namespace server {
namespace {

std::string Ansi(std::u16string_view text) { return platform::WideToMultiByte(platform::SystemCodePage(), text); }

text::EngineFeatures ParseFeatures(const std::u16string& text)
{
    text::EngineFeatures features;
    features.Parse(text::UnescapeXML(text));
    return features;
}

// A request naming user-dictionary folders gets features that depend on them: not for the registry copy.
bool NamesUserDictionaryFolders(RequestContext& request)
{
    for (const std::u16string& name : request.GetNumberedOptions(u"UDFolders_")) {
        // Only a single space counts as naming no folder; an option that is present with any other
        // value, even an empty one, keeps the answer out of the caches.
        if (Ansi(request.GetOptionOrDefault(name, u"")) != " ") {
            return true;
        }
    }
    return false;
}

}  // namespace

// A direct row is answered by creating the engine and asking it; a two-hop row is put together
// from its legs through GetEngineFeaturesCached, which comes back here for a leg that is not
// cached. Any exception on the way is swallowed and leaves the text empty.
std::u16string QueryEngineFeatures(RequestContext& request, const std::u16string& source,
                                   const std::u16string& target, int engineChoice)
{
    std::u16string features;
    try {
        EngineEntry entry;
        if (!FindEngineForPair(source, target, entry, engineChoice)) {
            return features;
        }
        if (entry.Name != kCompositeEngineName) {
            auto engine = CreateObjectFromProgID(entry.ProgID)
                              .As<platform::ITranslationEngine>(platform::IID_ITranslationEngine);
            if (!engine) {
                return features;
            }
            // The pair is set on a copy, so the caller's request keeps its own language options.
            // This matters for the legs of a two-hop pair, whose languages differ from those of
            // the request.
            text::TranslationRequest copy = request;
            copy.SetOption(u"SourceLanguage", source, false);
            copy.SetOption(u"TranslationLanguage", target, false);
            features = CallMetaData(engine.Get(), text::WriteOptionList(copy.options));
            return features;
        }
        // In a two-hop row this field holds a language code, so no object may be created from it.
        const std::u16string intermediate = entry.ProgID;
        // The second leg decides whether the first is asked at all: with 0 here the composite
        // keeps its default and the first leg is skipped; otherwise it takes the first leg's
        // value. Both legs use engine choice 0, whatever the caller chose.
        text::EngineFeatures second =
            ParseFeatures(GetEngineFeaturesCached(request, intermediate, target, request.uiLanguageCode, 0));
        text::EngineFeatures composite;
        if (second.alternateWordSupport != 0) {
            composite.alternateWordSupport =
                ParseFeatures(GetEngineFeaturesCached(request, source, intermediate, request.uiLanguageCode, 0))
                    .alternateWordSupport;
        }
        composite.compositeEngine = true;
        features = composite.Serialize();
    } catch (...) {
    }
    return features;
}

std::u16string GetEngineFeaturesCached(RequestContext& request, const std::u16string& source,
                                       const std::u16string& target, const std::u16string& uiLanguage,
                                       int engineChoice)
{
    if (source == target) {
        return {};
    }
    const std::string key = EngineFeaturesKey(request, source, target, uiLanguage);
    bool cacheable = true;
    {
        // The lock covers the memory and registry lookups but is released before the engine is
        // asked, so a slow engine does not hold up other threads. Two threads that miss the same
        // key may therefore both ask, and the later store replaces the earlier one.
        foundation::CriticalSectionLock lock(&EngineFeaturesLock());
        if (std::optional<std::u16string> cached = FindCachedEngineFeatures(key)) {
            return *cached;
        }
        cacheable = !NamesUserDictionaryFolders(request);
        if (cacheable) {
            std::string stored = foundation::EngineFeaturesCachePrefs(kEngineFeaturesCacheHost).ReadString(key, "");
            if (!stored.empty()) {
                std::u16string text = platform::MultiByteToWide(platform::SystemCodePage(), stored);
                // Copying the registry text into memory spares later requests for this key the
                // registry read.
                StoreCachedEngineFeatures(key, text);
                return text;
            }
        }
    }
    std::u16string text = QueryEngineFeatures(request, source, target, engineChoice);
    // An empty text is not kept, so a pair whose engine failed is asked again by the next request.
    if (cacheable && !text.empty()) {
        foundation::CriticalSectionLock lock(&EngineFeaturesLock());
        StoreCachedEngineFeatures(key, text);
        // The registry copy is optional: if writing it fails, the memory entry is already in place
        // and the answer is still returned.
        try {
            foundation::EngineFeaturesCachePrefs(kEngineFeaturesCacheHost).SetString(key, Ansi(text::UnescapeXML(text)));
        } catch (...) {
        }
    }
    return text;
}

}  // namespace server
