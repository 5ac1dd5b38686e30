// Applying registration scripts to the machine hive through its file, each in one atomic change.
#include "platform/Registrar.h"

#include "platform/CodePages.h"
#include "platform/ComObjects.h"
#include "platform/HiveFile.h"
#include "platform/RegFileFormat.h"
#include "platform/SystemErrors.h"

#include <vector>

namespace platform {
namespace {

// Turns .reg script text, or the parts of a type library's registration, into one change of the
// machine hive. A script first has its markers filled in and is parsed into a tree of its own, so
// a faulty script is turned down before the hive is opened for writing. That tree is then merged
// into the live one or used as a pattern for what to take out. Both ways go through
// ChangeMachineHive, whose callback edits the live tree and answers whether it altered anything.
std::string EscapeRegText(std::string_view text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '\\' || c == '"') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

// Replacements run one after the other over the whole text. EscapeRegText doubles backslashes and
// guards quotes, so C:\App goes in as C:\\App and the parser reads C:\App again.
int ApplyReplacements(std::string_view script, std::span<const RegistrarReplacement> replacements,
                      std::string& text)
{
    text.assign(script);
    for (const RegistrarReplacement& replacement : replacements) {
        // A line end would close the quoted text early and let the rest of the value be read as
        // script lines of its own.
        if (replacement.value.find_first_of("\r\n") != std::string::npos) {
            return ERROR_INVALID_PARAMETER;
        }
        const std::string marker = "%" + replacement.name + "%";
        const std::string value = EscapeRegText(replacement.value);
        // The search goes on behind the inserted value; starting again at the same place would
        // never end for a value that holds its own marker.
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
            text.replace(at, marker.size(), value);
        }
    }
    return ERROR_SUCCESS;
}

struct ParsedScript {
    RegistryTreeKey tree;
    std::vector<std::u16string> removedKeys;
};

// The parser needs an empty tree, so parsed must be freshly made. Line and reason of a parse error
// are dropped here; callers get just ERROR_INVALID_DATA.
int ParseScript(std::string_view script, std::span<const RegistrarReplacement> replacements, ParsedScript& parsed)
{
    std::string text;
    if (int status = ApplyReplacements(script, replacements, text); status != ERROR_SUCCESS) {
        return status;
    }
    RegFileError error;
    return ParseRegScript(text, HKEY_LOCAL_MACHINE, parsed.tree, parsed.removedKeys, error) ? ERROR_SUCCESS
                                                                                          : ERROR_INVALID_DATA;
}

// Walks to the parent of the last component and erases the child there, which frees everything
// below it. A missing step or an empty path gives false, so the root itself cannot be removed.
bool RemoveKey(RegistryTreeKey& root, std::u16string_view path)
{
    auto components = SplitRegistryPath(path);
    RegistryTreeKey* parent = &root;
    for (std::size_t i = 0; parent != nullptr && i + 1 < components.size(); ++i) {
        parent = parent->Find(components[i]);
    }
    return parent != nullptr && !components.empty() && parent->subKeys.erase(FoldRegistryName(components.back())) != 0;
}

// Values of the same name are overwritten, and what the script does not mention stays. A sub key
// that exists already keeps the spelling of its name, because Ensure sets the name just for a new
// key.
void Merge(const RegistryTreeKey& from, RegistryTreeKey& into)
{
    for (const auto& [folded, value] : from.values) {
        into.values[folded] = value;
    }
    for (const auto& [folded, key] : from.subKeys) {
        Merge(*key, into.Ensure(key->name));
    }
}

bool Unmerge(const RegistryTreeKey& script, RegistryTreeKey& live)
{
    bool changed = false;
    for (const auto& [folded, key] : script.subKeys) {
        RegistryTreeKey* target = live.Find(key->name);
        if (target == nullptr) {
            continue;
        }
        // A key with values, or a leaf, counts as the script's own and goes with its whole
        // subtree. For CLSID\{x}\Sub with a value on {x}, CLSID is only walked through and {x} is
        // erased, Sub included.
        if (!key->values.empty() || key->subKeys.empty()) {
            live.subKeys.erase(folded);
            changed = true;
        } else {
            // The call stands before the || so that it runs even when changed is true already; the
            // other way round, later siblings would be skipped.
            changed = Unmerge(*key, *target) || changed;
        }
    }
    return changed;
}

// The callback's result becomes the changed flag and not a status: a removal that finds nothing
// still answers ERROR_SUCCESS.
int ChangeMachineHive(const std::function<bool(RegistryTreeKey& root)>& change)
{
    if (!IsHiveWritable(HKEY_LOCAL_MACHINE)) {
        return ERROR_ACCESS_DENIED;
    }
    return HiveFor(HKEY_LOCAL_MACHINE).Write([&](RegistryTreeKey& root, bool& changed) {
        changed = change(root);
        return ERROR_SUCCESS;
    });
}

std::u16string Wide(std::string_view text) { return MultiByteToWide(SystemCodePage(), text); }

std::u16string TypeLibPath(const GUID& libid)
{
    return u"Software\\Classes\\TypeLib\\" + Wide(GuidToString(libid));
}

// Stores text as the tree keeps it, UTF-16LE with a two-byte terminator: "0" becomes 30 00 00 00.
// An empty name sets the key's default value.
void SetText(RegistryTreeKey& key, std::u16string_view name, std::u16string_view text)
{
    RegistryTreeValue value;
    value.name = name;
    value.type = REG_SZ;
    for (char16_t unit : text) {
        value.data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        value.data.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    value.data.push_back(0);
    value.data.push_back(0);
    key.values[FoldRegistryName(name)] = std::move(value);
}

}  // namespace

int RegisterFromScript(std::string_view script, std::span<const RegistrarReplacement> replacements)
{
    ParsedScript parsed;
    if (int status = ParseScript(script, replacements, parsed); status != ERROR_SUCCESS) {
        return status;
    }
    return ChangeMachineHive([&](RegistryTreeKey& root) {
        // Removals come before the merge; afterwards they would delete the keys the script has
        // just written.
        for (const std::u16string& path : parsed.removedKeys) {
            RemoveKey(root, path);
        }
        Merge(parsed.tree, root);
        return true;
    });
}

int UnregisterFromScript(std::string_view script, std::span<const RegistrarReplacement> replacements)
{
    ParsedScript parsed;
    if (int status = ParseScript(script, replacements, parsed); status != ERROR_SUCCESS) {
        return status;
    }
    return ChangeMachineHive([&](RegistryTreeKey& root) { return Unmerge(parsed.tree, root); });
}

int RegisterTypeLibrary(const GUID& libid, std::string_view version, std::string_view name,
                        std::string_view modulePath, std::string_view helpFolder)
{
    for (std::string_view text : {name, modulePath, helpFolder}) {
        // The length 3 is given because a plain literal would end at its NUL, and NUL would then
        // not be searched for.
        if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
            return ERROR_INVALID_PARAMETER;
        }
    }
    const std::u16string path = TypeLibPath(libid) + u"\\" + Wide(version);
    return ChangeMachineHive([&](RegistryTreeKey& root) {
        RegistryTreeKey* key = &root;
        for (std::u16string_view component : SplitRegistryPath(path)) {
            key = &key->Ensure(component);
        }
        SetText(*key, u"", Wide(name));
        SetText(key->Ensure(u"0").Ensure(u"win32"), u"", Wide(modulePath));
        SetText(key->Ensure(u"FLAGS"), u"", u"0");
        SetText(key->Ensure(u"HELPDIR"), u"", Wide(helpFolder));
        return true;
    });
}

int UnregisterTypeLibrary(const GUID& libid)
{
    // The path stops at the library id, so all registered versions go together.
    return ChangeMachineHive([&](RegistryTreeKey& root) { return RemoveKey(root, TypeLibPath(libid)); });
}

}  // namespace platform
