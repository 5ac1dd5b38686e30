// Lookup of embedded resources; the program's table is generated at build time from resources/.
#include "platform/EmbeddedResources.h"

#include <atomic>
#include <strings.h>

namespace platform {

namespace detail {
// Defined by the generated source that embeds the files of resources/.
const std::vector<ResourceTable::Entry>& GeneratedResourceEntries();
}  // namespace detail

namespace {

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::atomic<const ResourceModule*> currentModule{nullptr};

}  // namespace

std::optional<ResourceBytes> ResourceTable::Find(std::string_view type, std::string_view name) const
{
    for (const Entry& entry : entries_) {
        if (EqualNoCase(entry.type, type) && EqualNoCase(entry.name, name)) {
            return entry.bytes;
        }
    }
    return std::nullopt;
}

const ResourceModule& ProgramResources()
{
    static const ResourceTable table(detail::GeneratedResourceEntries());
    return table;
}

const ResourceModule& CurrentResourceModule()
{
    const ResourceModule* module = currentModule.load();
    return module != nullptr ? *module : ProgramResources();
}

ScopedResourceModule::ScopedResourceModule(const ResourceModule& module) : previous_(currentModule.exchange(&module)) {}

ScopedResourceModule::~ScopedResourceModule()
{
    currentModule.store(previous_);
}

}  // namespace platform
