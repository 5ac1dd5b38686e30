// The default browse answer: the refusal for a pair without an engine.
#include "server/BrowseReply.h"

#include "server/Replaceable.h"
#include "server/TranslationTexts.h"
#include "foundation/Exceptions.h"
#include "foundation/UiLanguage.h"
#include "platform/CodePages.h"

namespace server {
namespace {

// Keeps the one replaceable builder of browse answers, which the accessors below read and swap.
// The slot is allocated once and never deleted, so it outlives static destruction.
Replaceable<BrowseReplyBuilder>& Slot()
{
    static auto* slot = new Replaceable<BrowseReplyBuilder>;
    return *slot;
}

}  // namespace

void BrowseReplyBuilder::BuildBrowseReply(HTTPConnectionThread&, platform::Socket*, const std::u16string&)
{
    // The socket is left untouched, so whoever catches this still has it for an error answer.
    throw foundation::StringException(
        platform::WideToMultiByte(platform::SystemCodePage(), UnknownLanguagePairText(foundation::CurrentUiLanguage())));
}

std::shared_ptr<BrowseReplyBuilder> CurrentBrowseReplyBuilder() { return Slot().Get(); }
void SetBrowseReplyBuilder(std::shared_ptr<BrowseReplyBuilder> builder) { Slot().Set(std::move(builder)); }

}  // namespace server
