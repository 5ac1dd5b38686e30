// The in-memory tree of one registry hive: keys and values found by name without regard to case.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A name in the form that compares without regard to case (every UTF-16 unit upper-cased).
std::u16string FoldRegistryName(std::u16string_view name);

struct RegistryTreeValue {
    std::u16string name;  // as written
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;  // stored bytes; text types as UTF-16LE
};

struct RegistryTreeKey {
    std::u16string name;  // as written
    std::map<std::u16string, std::unique_ptr<RegistryTreeKey>> subKeys;  // by folded name, so sorted
    std::map<std::u16string, RegistryTreeValue> values;                 // by folded name, so sorted

    RegistryTreeKey* Find(std::u16string_view name) const;
    // The named sub key, created when missing.
    RegistryTreeKey& Ensure(std::u16string_view name);
};

// The components of a "\"-separated path; empty components are skipped.
std::vector<std::u16string_view> SplitRegistryPath(std::u16string_view path);

// The key at the path below root, or null.
RegistryTreeKey* FindRegistryKey(RegistryTreeKey& root, std::u16string_view path);

}  // namespace platform
