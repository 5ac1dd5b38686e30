// The default document translation: the plain-text engine translation, collected.
#include "server/DocumentEngineCall.h"

#include "server/EngineTranslation.h"

namespace server {

bool TranslateDocumentWithEngine(RequestContext& request, platform::Socket keepAliveSocket, const std::u16string& text,
                                 std::u16string& output)
{
    // Collected, never scrambled (the answer goes back into the document), through the cache, both hops
    // and the bad-engine handling of plain-text translation.
    return TranslateWithCache(request, nullptr, keepAliveSocket, false, text, output);
}

bool AllowEveryAccount(RequestContext& /*request*/, std::int32_t /*length*/, bool /*early*/, std::string& refusal)
{
    refusal.clear();
    return true;
}

}  // namespace server
