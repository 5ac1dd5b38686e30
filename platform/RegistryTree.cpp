// The in-memory registry tree: case folding of names and look-up by path.
#include "platform/RegistryTree.h"

#include <unicode/uchar.h>

namespace platform {

// Finds and creates registry keys by names folded to upper case, which is the form the maps are
// keyed by. Folding goes unit by unit, so a name keeps its length. Paths are split into components
// and followed one Find at a time, with Ensure as the variant that fills gaps.
std::u16string FoldRegistryName(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& unit : folded) {
        // Surrogate halves are left as they are; every other unit maps within the basic plane.
        if (unit < 0xD800 || unit > 0xDFFF) {
            unit = static_cast<char16_t>(u_toupper(unit));
        }
    }
    return folded;
}

RegistryTreeKey* RegistryTreeKey::Find(std::u16string_view name) const
{
    auto found = subKeys.find(FoldRegistryName(name));
    return found == subKeys.end() ? nullptr : found->second.get();
}

RegistryTreeKey& RegistryTreeKey::Ensure(std::u16string_view name)
{
    auto& slot = subKeys[FoldRegistryName(name)];
    // The look-up by [] has already put in an empty slot for a new name, so it must be filled
    // before returning. The first spelling stays: Ensure("ABC") after Ensure("Abc") gives the key
    // named "Abc".
    if (!slot) {
        slot = std::make_unique<RegistryTreeKey>();
        slot->name = std::u16string(name);
    }
    return *slot;
}

// The results are views into path and are valid only as long as its text.
std::vector<std::u16string_view> SplitRegistryPath(std::u16string_view path)
{
    std::vector<std::u16string_view> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            components.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return components;
}

RegistryTreeKey* FindRegistryKey(RegistryTreeKey& root, std::u16string_view path)
{
    RegistryTreeKey* key = &root;
    // An empty path has no components and gives root itself.
    for (std::u16string_view component : SplitRegistryPath(path)) {
        key = key->Find(component);
        if (key == nullptr) {
            return nullptr;
        }
    }
    return key;
}

}  // namespace platform
