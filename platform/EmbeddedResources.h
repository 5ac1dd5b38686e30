// Resources embedded into the program at build time, found by type and name without regard to case.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using ResourceBytes = std::span<const unsigned char>;

// A set of resources that can be searched by type and name.
class ResourceModule {
public:
    virtual ~ResourceModule() = default;
    virtual std::optional<ResourceBytes> Find(std::string_view type, std::string_view name) const = 0;
};

// A module over a list of entries; the bytes must outlive the table.
class ResourceTable : public ResourceModule {
public:
    struct Entry {
        std::string type;
        std::string name;
        ResourceBytes bytes;
    };

    explicit ResourceTable(std::vector<Entry> entries) : entries_(std::move(entries)) {}
    std::optional<ResourceBytes> Find(std::string_view type, std::string_view name) const override;

private:
    std::vector<Entry> entries_;
};

// The resources built into this program.
const ResourceModule& ProgramResources();

// The module that lookups go to: the program's own unless a ScopedResourceModule replaced it.
const ResourceModule& CurrentResourceModule();

// Replaces the current resource module for its lifetime (tests supply their own resources this way).
class ScopedResourceModule {
public:
    explicit ScopedResourceModule(const ResourceModule& module);
    ~ScopedResourceModule();
    ScopedResourceModule(const ScopedResourceModule&) = delete;
    ScopedResourceModule& operator=(const ScopedResourceModule&) = delete;

private:
    const ResourceModule* previous_;
};

}  // namespace platform
