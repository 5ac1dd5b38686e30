// Test helper: registers the sample engine's classes and reads its live-object count.
#pragma once

#include "engines/sample/SampleEngineClasses.h"
#include "platform/ComObjects.h"
#include "tests/support/EngineRegistration.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace testing_support {

inline std::string SampleEnginePath()
{
    return SAMPLE_ENGINE_PATH;
}

inline const sample_engine::SampleClass& SampleClassOf(sample_engine::Mode mode)
{
    for (const auto& sampleClass : sample_engine::kSampleClasses) {
        if (sampleClass.mode == mode) {
            return sampleClass;
        }
    }
    throw std::logic_error("no sample class");
}

// Registers every class under its usual ProgID, and the blessed ProgID for the Mark class.
inline void RegisterSampleClasses()
{
    for (const auto& sampleClass : sample_engine::kSampleClasses) {
        RegisterClass(sampleClass.progId, sampleClass.clsid, "\"" + SampleEnginePath() + "\"");
    }
    RegisterClass(sample_engine::kBlessedMarkProgId, SampleClassOf(sample_engine::Mode::Mark).clsid,
                  SampleEnginePath());
}

inline long SampleLiveObjects()
{
    auto count = reinterpret_cast<sample_engine::LiveObjectsFunction>(
        platform::FindEngineModuleSymbol(SampleEnginePath(), sample_engine::kLiveObjectsSymbol));
    EXPECT_NE(count, nullptr);
    return count == nullptr ? -1 : count();
}

// Engine threads release their objects just before they call Done; allow them a moment.
inline void ExpectNoSampleObjectsLeft()
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (SampleLiveObjects() != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(SampleLiveObjects(), 0);
}

}  // namespace testing_support
