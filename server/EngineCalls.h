// The engine call wrappers: wide texts in, one interface slot called, a failed HRESULT thrown, text out.
#pragma once

#include "platform/EngineInterfaces.h"

#include <string>

namespace server {

using platform::IBrowseSink;
using platform::IQVSDictionaryBrowsing;
using platform::ITranslationEngine;
using platform::ITranslationSink;
using platform::ITranslationSource;

// Each wrapper holds a reference to the interface for the call and throws HResultException for a failed
// result. A null or empty returned text gives an empty text. Where one slot serves both interfaces, each
// interface has its own overload.

// Dictionary features (dictionary interface) and engine features (engine interface, GetFeatures).
std::u16string CallMetaData(IQVSDictionaryBrowsing* dictionary, const std::u16string& options);
std::u16string CallMetaData(ITranslationEngine* engine, const std::u16string& options);

void CallTranslate(ITranslationEngine* engine, const std::u16string& options, ITranslationSource* source,
                   ITranslationSink* sink);
void CallScanSentences(ITranslationEngine* engine, const std::u16string& options, ITranslationSource* source,
                       ITranslationSink* sink);

void CallBrowse(IQVSDictionaryBrowsing* dictionary, const std::u16string& options,
                const std::u16string& searchOptions, IBrowseSink* sink);
std::u16string CallFieldUINames(IQVSDictionaryBrowsing* dictionary, const std::u16string& options);
std::u16string CallDictionaryInfo(IQVSDictionaryBrowsing* dictionary, const std::u16string& options);
std::u16string CallGetAlternatives(ITranslationEngine* engine, const std::u16string& options,
                                   const std::u16string& request);

// Dictionary entry update (dictionary interface) and the user's choice of an alternative (engine
// interface, SetUserChoice).
std::u16string CallUpdateEntry(IQVSDictionaryBrowsing* dictionary, const std::u16string& options,
                               const std::u16string& oldEntryInfo, const std::u16string& newEntryInfo);
std::u16string CallUpdateEntry(ITranslationEngine* engine, const std::u16string& options,
                               const std::u16string& alternatives, const std::u16string& choice);

void CallCreateDictionary(IQVSDictionaryBrowsing* dictionary, const std::u16string& options,
                          const std::u16string& dictionaryName);
void CallDeleteDictionary(IQVSDictionaryBrowsing* dictionary, const std::u16string& options,
                          const std::u16string& dictionaryName);
std::u16string CallPrivateCommand(IQVSDictionaryBrowsing* dictionary, const std::u16string& options,
                                  const std::u16string& commandInfo);

}  // namespace server
