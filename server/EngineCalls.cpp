// The engine call wrappers: each takes a reference for the call, passes BSTR copies and frees them after.
#include "server/EngineCalls.h"

#include "foundation/Exceptions.h"
#include "platform/ComPtr.h"

namespace server {

using platform::Bstr;
using platform::ComPtr;

namespace {

// Calls one slot that answers a text; the held reference and the BSTRs go however the call ends.
template <class Interface, class Call>
std::u16string TextCall(Interface* target, Call call)
{
    // A null interface is reported with the same exception type as a failed call. The check comes
    // before the lambda runs, so the lambdas of the wrappers use their pointer without testing it.
    if (target == nullptr) {
        throw foundation::HResultException(platform::E_POINTER);
    }
    // Declared before the result, so it is destroyed after it: the returned BSTR is freed first
    // and the reference given up last, also when an exception leaves the function.
    ComPtr<Interface> held(target);
    Bstr result;
    // The result code is checked before the text is read, so a failed call never yields a partly
    // filled answer.
    foundation::ThrowIfFailed(call(held.Get(), result.Out()));
    // The text is copied into a string of its own before the BSTR goes out of scope.
    return result.Text();
}

// The variant for slots that return no text: the caller learns of a failure only through the
// exception, and a normal return is the sole sign of success.
template <class Interface, class Call>
void PlainCall(Interface* target, Call call)
{
    if (target == nullptr) {
        throw foundation::HResultException(platform::E_POINTER);
    }
    ComPtr<Interface> held(target);
    foundation::ThrowIfFailed(call(held.Get()));
}

}  // namespace

std::u16string CallMetaData(IQVSDictionaryBrowsing* dictionary, const std::u16string& options)
{
    // The BSTR belongs to the wrapper, not to the lambda. TextCall runs the lambda before it
    // returns, so capturing by reference is enough here and in the other wrappers.
    Bstr text(options);
    return TextCall(dictionary, [&](auto* d, auto* out) { return d->MetaData(text.Get(), out); });
}

std::u16string CallMetaData(ITranslationEngine* engine, const std::u16string& options)
{
    Bstr text(options);
    // The pointer type selects the overload, and this one reaches GetFeatures. A typed null
    // pointer ends in E_POINTER, but a bare nullptr would not compile because both overloads fit.
    return TextCall(engine, [&](auto* e, auto* out) { return e->GetFeatures(text.Get(), out); });
}

void CallTranslate(ITranslationEngine* engine, const std::u16string& options, ITranslationSource* source,
                   ITranslationSink* sink)
{
    Bstr text(options);
    // Only the engine is held for the call; the caller must keep source and sink alive. A return
    // does not mean that the translation is finished: TranslateDocumentWithEngine waits for its
    // event afterwards.
    PlainCall(engine, [&](auto* e) { return e->Translate(text.Get(), source, sink); });
}

void CallScanSentences(ITranslationEngine* engine, const std::u16string& options, ITranslationSource* source,
                       ITranslationSink* sink)
{
    Bstr text(options);
    PlainCall(engine, [&](auto* e) { return e->ScanSentences(text.Get(), source, sink); });
}

void CallBrowse(IQVSDictionaryBrowsing* dictionary, const std::u16string& options,
                const std::u16string& searchOptions, IBrowseSink* sink)
{
    Bstr first(options);
    Bstr second(searchOptions);
    // Nothing is returned here, as the sink is the only way for results to come back.
    PlainCall(dictionary, [&](auto* d) { return d->Browse(first.Get(), second.Get(), sink); });
}

std::u16string CallFieldUINames(IQVSDictionaryBrowsing* dictionary, const std::u16string& options)
{
    Bstr text(options);
    return TextCall(dictionary, [&](auto* d, auto* out) { return d->FieldUINames(text.Get(), out); });
}

std::u16string CallDictionaryInfo(IQVSDictionaryBrowsing* dictionary, const std::u16string& options)
{
    Bstr text(options);
    return TextCall(dictionary, [&](auto* d, auto* out) { return d->DictionaryInfo(text.Get(), out); });
}

std::u16string CallGetAlternatives(ITranslationEngine* engine, const std::u16string& options,
                                   const std::u16string& request)
{
    Bstr first(options);
    Bstr second(request);
    return TextCall(engine, [&](auto* e, auto* out) { return e->GetAlternatives(first.Get(), second.Get(), out); });
}

std::u16string CallUpdateEntry(IQVSDictionaryBrowsing* dictionary, const std::u16string& options,
                               const std::u16string& oldEntryInfo, const std::u16string& newEntryInfo)
{
    Bstr first(options);
    Bstr second(oldEntryInfo);
    Bstr third(newEntryInfo);
    // All three texts have the same type, so the compiler will not notice a swap: options, old
    // entry, new entry is the order the slot gets.
    return TextCall(dictionary,
                    [&](auto* d, auto* out) { return d->UpdateEntry(first.Get(), second.Get(), third.Get(), out); });
}

std::u16string CallUpdateEntry(ITranslationEngine* engine, const std::u16string& options,
                               const std::u16string& alternatives, const std::u16string& choice)
{
    Bstr first(options);
    Bstr second(alternatives);
    Bstr third(choice);
    // The engine counterpart goes to SetUserChoice, with the alternatives in second place and the
    // choice in third.
    return TextCall(engine,
                    [&](auto* e, auto* out) { return e->SetUserChoice(first.Get(), second.Get(), third.Get(), out); });
}

void CallCreateDictionary(IQVSDictionaryBrowsing* dictionary, const std::u16string& options,
                          const std::u16string& dictionaryName)
{
    Bstr first(options);
    Bstr second(dictionaryName);
    PlainCall(dictionary, [&](auto* d) { return d->CreateDictionary(first.Get(), second.Get()); });
}

void CallDeleteDictionary(IQVSDictionaryBrowsing* dictionary, const std::u16string& options,
                          const std::u16string& dictionaryName)
{
    Bstr first(options);
    Bstr second(dictionaryName);
    PlainCall(dictionary, [&](auto* d) { return d->DeleteDictionary(first.Get(), second.Get()); });
}

std::u16string CallPrivateCommand(IQVSDictionaryBrowsing* dictionary, const std::u16string& options,
                                  const std::u16string& commandInfo)
{
    Bstr first(options);
    Bstr second(commandInfo);
    return TextCall(dictionary, [&](auto* d, auto* out) { return d->PrivateCommand(first.Get(), second.Get(), out); });
}

}  // namespace server
