// Test fixture of engine translation: the sample engine's classes and pairs in a fresh registry, requests
// prepared as the request handling prepares them, and a scripted cache.
#pragma once

#include "SinkFixtures.h"
#include "foundation/RegistryPrefs.h"
#include "server/EngineOptions.h"
#include "server/EnginePool.h"
#include "server/RequestContext.h"
#include "server/SentenceScanning.h"
#include "server/ServerSettings.h"
#include "server/TranslationCache.h"
#include "tests/support/SampleEngine.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace server::testing {

// Answers what the test sets and records what it was asked and given.
class ScriptedCache final : public TranslationCache {
public:
    bool should = true;
    int status = kCacheNone;
    std::map<std::string, std::string> stored;
    std::vector<std::string> askedKeys;
    std::vector<std::string> addedKeys;

    bool ShouldCache(text::TranslationRequest&, std::size_t) override { return should; }
    int CheckCacheStatus(text::TranslationRequest&, const std::string& key) override
    {
        askedKeys.push_back(key);
        return status;
    }
    std::string GetFromTranslationCache(const std::string& key, int) override
    {
        auto found = stored.find(key);
        return found == stored.end() ? std::string() : found->second;
    }
    void AddToTranslationCache(const std::string& key, int, const std::string& answer) override
    {
        addedKeys.push_back(key);
        stored[key] = answer;
    }
};

class EngineTranslationTest : public ::testing::Test {
protected:
    EngineTranslationTest()
    {
        ::setenv("TMPDIR", registry_.Folder().c_str(), 1);
        testing_support::RegisterSampleClasses();
        using testing_support::RegisterEngine;
        RegisterEngine({"en-fr", "en", "fr", "Wendlemark.Sample.Mark"});
        // en -> es through de, with two engines.
        RegisterEngine({"en-de", "en", "de", "Wendlemark.Sample.Mark"});
        RegisterEngine({"de-es", "de", "es", "Wendlemark.Sample.MarkB"});
        // en -> nl through de, with one engine for both hops.
        RegisterEngine({"de-nl", "de", "nl", "Wendlemark.Sample.Mark"});
        RegisterEngine({"en-ja", "en", "ja", "Wendlemark.Sample.Errors"});
        RegisterEngine({"en-pt", "en", "pt", "Wendlemark.Sample.FailTranslate"});
        RegisterEngine({"en-ru", "en", "ru", "Wendlemark.Sample.NoInterface"});
        // en -> pl through ko, the first hop reporting errors; en -> fi through sv, the second hop failing.
        RegisterEngine({"en-ko", "en", "ko", "Wendlemark.Sample.Errors"});
        RegisterEngine({"ko-pl", "ko", "pl", "Wendlemark.Sample.MarkB"});
        RegisterEngine({"en-sv", "en", "sv", "Wendlemark.Sample.Slow"});
        RegisterEngine({"sv-fi", "sv", "fi", "Wendlemark.Sample.FailTranslate"});
        Reset();
    }
    ~EngineTranslationTest() override
    {
        InstallTranslationCache(nullptr);
        Reset();
        testing_support::ExpectNoSampleObjectsLeft();
        ::unsetenv("TMPDIR");
    }

    static void Reset()
    {
        ResetServerSettingsForTesting();
        TheEnginePool().Clear();
        ResetEngineCaches();
    }
    void SetDword(const char* name, std::uint32_t value)
    {
        foundation::Registry(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath).SetDword(name, value);
        ResetServerSettingsForTesting();
    }

    // A request as the request handling leaves it: parsed options, engine options, sentence items.
    static RequestContext Prepared(std::u16string source, std::u16string target, std::u16string textToTranslate,
                                   std::initializer_list<std::pair<std::u16string, std::u16string>> options = {})
    {
        RequestContext request;
        request.documentFormat = "text";
        request.sourceLang = std::move(source);
        request.targetLang = std::move(target);
        for (const auto& [name, value] : options) {
            request.SetOption(name, value, true);
        }
        request.sourceText = std::move(textToTranslate);
        BuildEngineOptions(request, request);
        if (!request.sourceText.empty()) {
            ScanSentencesWithEngine(request, request.sourceText, request.sentenceItems, false);
        }
        return request;
    }

    std::string ErrorLog() const { return registry_.ReadFile(registry_.Folder() + "/ErrorLog.txt"); }

    testing_support::TemporaryRegistry registry_;
};

}  // namespace server::testing
