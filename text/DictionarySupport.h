// Whether this server lets requests name user and technical dictionaries, as its settings say.
#pragma once

namespace text {

struct DictionarySupport {
    bool userDictionaries = false;
    bool technicalDictionaries = false;
};

// The server installs a reader of its cached "SupportsUserDictionaries" and "SupportsTechnicalDictionaries"
// settings. Until then both count as off, as when the settings are absent.
using DictionarySupportReader = DictionarySupport (*)();
void SetDictionarySupportReader(DictionarySupportReader reader);

DictionarySupport CurrentDictionarySupport();

}  // namespace text
