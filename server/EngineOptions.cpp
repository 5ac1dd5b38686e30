// The engine options of a request and the engine lookup by its pair.
#include "server/EngineOptions.h"

#include "foundation/LanguageNames.h"
#include "server/EnginePool.h"
#include "server/ServerSettings.h"
#include "text/ElementReading.h"

namespace server {

// The order matters: loading the pair's options may replace what target held, and
// BuildEngineOptions afterwards writes the two codes over any languages named in them.
void PrepareEngineCall(RequestContext& connection, text::TranslationRequest& target, std::u16string_view sourceCode,
                       std::u16string_view targetCode)
{
    if (!connection.masterOptions.empty()) {
        std::u16string pairOptions =
            text::GetElementTextW(connection.masterOptions, foundation::MakeLanguagePairKey(sourceCode, targetCode));
        if (!pairOptions.empty()) {
            target.LoadOptions(pairOptions);
        }
    }
    target.sourceLang = std::u16string(sourceCode);
    target.targetLang = std::u16string(targetCode);
    BuildEngineOptions(connection, target);
}

void BuildEngineOptions(RequestContext& connection, text::TranslationRequest& target)
{
    target.uiLang = connection.uiLanguageCode;
    // The map is read from the options text first, so that setting the four options loses none.
    target.GetOptionOrDefault(u"", u"");
    // This value comes from the connection, not from target, so it overrides one loaded from the
    // master options.
    target.SetOption(u"CorrespondingWord", connection.GetOptionOrDefault(u"CorrespondingWord", u"1"), false);
    target.SetOption(u"SourceLanguage", target.sourceLang, false);
    target.SetOption(u"TranslationLanguage", target.targetLang, false);
    target.SetOption(u"UILanguage", target.uiLang, false);
    // The text must be written after the last SetOption, or the engine would receive the earlier
    // values.
    target.optionsText = text::WriteOptionList(target.options);
    // The mode changes on the connection, not on target, and is not set back here. FindEngine
    // reads the mode of the request it is given.
    if (connection.GetBoolOption(u"UseHybridEngines", false) || PreferDeluxe()) {
        connection.engineMode = kEngineModePreferDeluxe;
    }
}

// A successful lookup may also pool the engine, as FindEngineForPair does; out is left unchanged
// when the answer is false.
bool FindEngine(const text::TranslationRequest& request, EngineEntry& out)
{
    return FindEngineForPair(request.sourceLang, request.targetLang, out, request.engineMode);
}

}  // namespace server
