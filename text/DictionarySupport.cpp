// The installed reader of the server's dictionary settings.
#include "text/DictionarySupport.h"

#include <atomic>

namespace text {
namespace {

std::atomic<DictionarySupportReader> installedReader{nullptr};

}  // namespace

void SetDictionarySupportReader(DictionarySupportReader reader)
{
    installedReader.store(reader);
}

DictionarySupport CurrentDictionarySupport()
{
    const DictionarySupportReader reader = installedReader.load();
    return reader != nullptr ? reader() : DictionarySupport{};
}

}  // namespace text
