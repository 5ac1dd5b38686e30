// The sample engine's classes (one per behaviour), their usual ProgIDs and its exported symbols.
#pragma once

#include "platform/EngineInterfaces.h"

namespace sample_engine {

using platform::CLSID;

enum class Mode {
    Mark,                // each chunk becomes "{Mark:<source>-<target>}" and the chunk; Done after Translate
    MarkB,               // the same with the name "MarkB", for a second engine of a two-hop pair
    Errors,              // as Mark, each piece also carries a non-empty "Errors" element
    FailTranslate,       // Translate answers E_FAIL and calls nothing back
    NoInterface,         // the object has no ITranslationEngine
    WritesAfterRefusal,  // goes on writing every chunk after the sink refused a piece
    Slow,                // as Mark, waiting "SampleDelay" milliseconds (default 300) before each piece
    Scan,                // finds sentences at ".", "!", "?" before a blank and at every line feed
    ScanNoUnix,          // finds sentences at ".", "!", "?" before a blank only
    Dictionary,          // as Mark, with a dictionary, features ("S", "E"), alternatives and user dictionaries
    DictionaryB,         // as Dictionary with the features "I" and "B", for the other engine of a two-hop pair
    DictionaryFails,     // has a dictionary, but every dictionary, features and alternatives call fails
};

struct SampleClass {
    Mode mode;
    const char* name;
    CLSID clsid;
    const char* progId;
};

inline constexpr SampleClass kSampleClasses[] = {
    {Mode::Mark, "Mark", {0x3977A197, 0x6126, 0x4DAD, {0x8A, 0x07, 0xA2, 0xAF, 0xBE, 0x9E, 0x6B, 0xFE}},
     "Wendlemark.Sample.Mark"},
    {Mode::MarkB, "MarkB", {0x0EA009EB, 0x2C16, 0x4198, {0xA3, 0xD4, 0x57, 0x0C, 0x6E, 0xC5, 0x4D, 0x98}},
     "Wendlemark.Sample.MarkB"},
    {Mode::Errors, "Errors", {0x8852C8BD, 0x12AE, 0x4209, {0xA8, 0x7F, 0x7D, 0x6C, 0xC7, 0x61, 0xC0, 0xD3}},
     "Wendlemark.Sample.Errors"},
    {Mode::FailTranslate, "FailTranslate",
     {0x72158B1B, 0x7511, 0x4560, {0x8A, 0x2E, 0x11, 0xF9, 0xCE, 0x2E, 0xFA, 0x57}},
     "Wendlemark.Sample.FailTranslate"},
    {Mode::NoInterface, "NoInterface",
     {0xD897A499, 0x7E2A, 0x4FC7, {0x80, 0x0E, 0x24, 0x3B, 0xE4, 0x4B, 0x8E, 0xF2}},
     "Wendlemark.Sample.NoInterface"},
    {Mode::WritesAfterRefusal, "WritesAfterRefusal",
     {0x97852677, 0xCECD, 0x4870, {0xB2, 0xA1, 0x1D, 0x1C, 0x8C, 0x38, 0x47, 0x52}},
     "Wendlemark.Sample.WritesAfterRefusal"},
    {Mode::Slow, "Slow", {0x72995162, 0xD769, 0x42CE, {0xB6, 0x1A, 0xE7, 0x5C, 0x08, 0xA2, 0xC8, 0xD9}},
     "Wendlemark.Sample.Slow"},
    {Mode::Scan, "Scan", {0xCEC687D0, 0x64C5, 0x4FE1, {0x8E, 0x16, 0xD0, 0x5F, 0xFF, 0xF7, 0x96, 0x08}},
     "Wendlemark.Sample.Scan"},
    {Mode::ScanNoUnix, "ScanNoUnix",
     {0x5362C32C, 0xE52F, 0x4022, {0xB8, 0x83, 0x1A, 0xF3, 0x1C, 0x50, 0x99, 0x3A}},
     "Wendlemark.Sample.ScanNoUnix"},
    {Mode::Dictionary, "Dictionary", {0x6B1F4C2E, 0x93D0, 0x4A57, {0x9E, 0x21, 0x3C, 0x5B, 0x7A, 0x80, 0x14, 0xD6}},
     "Wendlemark.Sample.Dictionary"},
    {Mode::DictionaryB, "DictionaryB",
     {0x2F8E61A3, 0x4C7B, 0x4E09, {0xB5, 0x6D, 0x81, 0x0A, 0xC3, 0x2E, 0x97, 0x45}},
     "Wendlemark.Sample.DictionaryB"},
    {Mode::DictionaryFails, "DictionaryFails",
     {0xA40C9D57, 0x1E62, 0x4B8F, {0x87, 0x3A, 0x56, 0xE1, 0x0F, 0xB4, 0x29, 0xC8}},
     "Wendlemark.Sample.DictionaryFails"},
};

// A ProgID of the Mark class that starts with the default French-to-English blessed prefix.
inline constexpr const char* kBlessedMarkProgId = "Quorvanta.FrenchEnglish.Sample";

// extern "C" long WendlemarkSampleLiveObjects(): the number of engine objects alive in the process.
inline constexpr const char* kLiveObjectsSymbol = "WendlemarkSampleLiveObjects";
using LiveObjectsFunction = long (*)();

// extern "C" long WendlemarkSampleFeatureQueries(): how often GetFeatures was answered in the process.
inline constexpr const char* kFeatureQueriesSymbol = "WendlemarkSampleFeatureQueries";

}  // namespace sample_engine
