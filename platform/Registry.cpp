// Registry keys over the hive files: opening, creating, typed values and enumeration in sorted order.
#include "platform/Registry.h"

#include "platform/CodePages.h"
#include "platform/HiveFile.h"
#include "platform/SystemErrors.h"

namespace platform {
namespace {

// Implements registry keys as light handles: a handle holds a root, a path and access rights, but
// no pointer into the tree. Calls that touch the hive look the path up again inside a Read or
// Write callback, which is how they notice that the key has been deleted meanwhile and answer
// ERROR_KEY_DELETED. Names and text values are converted between the system code page outside and
// UTF-16 in the tree. Write callbacks report through their changed flag whether the tree was
// really altered.
constexpr std::u16string_view kClassesPath = u"Software\\Classes";

std::u16string Wide(std::string_view text) { return MultiByteToWide(SystemCodePage(), text); }
std::string Narrow(std::u16string_view text) { return WideToMultiByte(SystemCodePage(), text); }

bool IsTextType(std::uint32_t type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// KEY_WRITE (0x20006) holds both bits and counts as writing; KEY_READ (0x20019) holds neither.
bool WantsWrite(std::uint32_t access) { return (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0; }

// Names that a .reg file could not give back unchanged are refused.
bool IsStorableName(std::u16string_view name)
{
    // The explicit length keeps the NUL in the set of refused characters.
    return name.find_first_of(std::u16string_view(u"\r\n\0", 3)) == std::u16string_view::npos;
}

// Splitting and joining again drops empty components, so base "A" and path "\B\\C\" give "A\B\C".
// An empty path gives the base itself.
std::u16string JoinPath(std::u16string_view base, std::u16string_view path)
{
    std::u16string joined(base);
    for (std::u16string_view component : SplitRegistryPath(path)) {
        if (!joined.empty()) {
            joined += u'\\';
        }
        joined += component;
    }
    return joined;
}

}  // namespace

RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : root_(other.root_), path_(std::move(other.path_)), access_(other.access_), open_(other.open_)
{
    // The source ends up closed, so its calls answer ERROR_INVALID_PARAMETER instead of working on
    // a moved-from path.
    other.Close();
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept
{
    // Without this check a self-move would end in Close and lose the key.
    if (this != &other) {
        root_ = other.root_;
        path_ = std::move(other.path_);
        access_ = other.access_;
        open_ = other.open_;
        other.Close();
    }
    return *this;
}

// There is nothing to release in the hive. root_ keeps its old value, which does no harm while
// open_ is false.
void RegistryKey::Close()
{
    open_ = false;
    path_.clear();
    access_ = 0;
}

int RegistryKey::Open(RegistryRoot root, std::string_view path, std::uint32_t access, RegistryKey& key)
{
    // Closing first means that a failed Open leaves key closed, not still on its former path.
    key.Close();
    std::u16string base;
    // From here on the classes root is a plain path in the machine hive: "CLSID" becomes
    // Software\Classes\CLSID, and root_ is never HKEY_CLASSES_ROOT.
    if (root == HKEY_CLASSES_ROOT) {
        root = HKEY_LOCAL_MACHINE;
        base = kClassesPath;
    }
    // This comes before the look-up, so asking for write access in a read-only hive answers
    // ERROR_ACCESS_DENIED even when the key does not exist.
    if (WantsWrite(access) && !IsHiveWritable(root)) {
        return ERROR_ACCESS_DENIED;
    }
    std::u16string full = JoinPath(base, Wide(path));
    int status = HiveFor(root).Read([&](RegistryTreeKey& tree) {
        return FindRegistryKey(tree, full) != nullptr ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (status == ERROR_SUCCESS) {
        key.root_ = root;
        key.path_ = std::move(full);
        key.access_ = access;
        key.open_ = true;
    }
    return status;
}

// The two early refusals leave key as it was; after the look-up a failure leaves it closed.
int RegistryKey::OpenSubKey(std::string_view path, std::uint32_t access, RegistryKey& key) const
{
    if (!open_) {
        return ERROR_INVALID_PARAMETER;
    }
    if (WantsWrite(access) && !IsHiveWritable(root_)) {
        return ERROR_ACCESS_DENIED;
    }
    std::u16string full = JoinPath(path_, Wide(path));
    int status = HiveFor(root_).Read([&](RegistryTreeKey& tree) {
        // Looking for this key first tells a deleted parent (ERROR_KEY_DELETED) from a missing
        // child (ERROR_FILE_NOT_FOUND).
        if (FindRegistryKey(tree, path_) == nullptr) {
            return ERROR_KEY_DELETED;
        }
        return FindRegistryKey(tree, full) != nullptr ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    RegistryKey opened;
    if (status == ERROR_SUCCESS) {
        opened.root_ = root_;
        opened.path_ = std::move(full);
        opened.access_ = access;
        opened.open_ = true;
    }
    // key is assigned last, so it may be the same object as this one: path_ and root_ have been
    // used by then.
    key = std::move(opened);
    return status;
}

// Tries OpenSubKey first and takes the write path only on ERROR_FILE_NOT_FOUND; other failures are
// passed on and leave key closed.
int RegistryKey::CreateSubKey(std::string_view path, std::uint32_t access, RegistryKey& key) const
{
    if (!open_) {
        return ERROR_INVALID_PARAMETER;
    }
    std::u16string wide = Wide(path);
    if (!IsStorableName(wide)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::u16string full = JoinPath(path_, wide);
    int status;
    // A key that exists already is only opened; making one is a write.
    RegistryKey existing;
    status = OpenSubKey(path, access, existing);
    if (status == ERROR_FILE_NOT_FOUND) {
        // Creating depends on the rights this key was opened with, not on the access asked for the
        // new one.
        if (!IsHiveWritable(root_) || (access_ & KEY_CREATE_SUB_KEY) == 0) {
            return ERROR_ACCESS_DENIED;
        }
        status = HiveFor(root_).Write([&](RegistryTreeKey& tree, bool& changed) {
            RegistryTreeKey* node = FindRegistryKey(tree, path_);
            if (node == nullptr) {
                return ERROR_KEY_DELETED;
            }
            for (std::u16string_view component : SplitRegistryPath(wide)) {
                // Must run before Ensure, after which the component would always be found. If
                // another writer has made all the components since the look-up, changed is not set
                // here.
                changed = changed || node->Find(component) == nullptr;
                node = &node->Ensure(component);
            }
            return ERROR_SUCCESS;
        });
        if (status == ERROR_SUCCESS) {
            existing.root_ = root_;
            existing.path_ = std::move(full);
            existing.access_ = access;
            existing.open_ = true;
        }
    }
    key = std::move(existing);
    return status;
}

int RegistryKey::QueryValue(std::string_view name, RegistryValue& value) const
{
    if (!open_) {
        return ERROR_INVALID_PARAMETER;
    }
    // The values map is keyed by folded names, so the name has to be folded before the search. An
    // empty name stays empty and finds the default value.
    std::u16string folded = FoldRegistryName(Wide(name));
    RegistryTreeValue found;
    int status = HiveFor(root_).Read([&](RegistryTreeKey& tree) {
        RegistryTreeKey* node = FindRegistryKey(tree, path_);
        if (node == nullptr) {
            return ERROR_KEY_DELETED;
        }
        auto entry = node->values.find(folded);
        if (entry == node->values.end()) {
            return ERROR_FILE_NOT_FOUND;
        }
        // Copied out, because the conversion below happens after the callback has ended. value
        // stays untouched on failure.
        found = entry->second;
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) {
        return status;
    }
    value.type = found.type;
    if (IsTextType(found.type)) {
        // Two stored bytes make one unit, low byte first: 41 00 gives 0x0041. An odd last byte is
        // left out by the division. Stored terminators are converted along with the text and so
        // are part of the result.
        std::u16string text(found.data.size() / 2, u'\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            text[i] = static_cast<char16_t>(found.data[2 * i] | (found.data[2 * i + 1] << 8));
        }
        std::string narrow = Narrow(text);
        value.data.assign(narrow.begin(), narrow.end());
    } else {
        value.data = std::move(found.data);
    }
    return ERROR_SUCCESS;
}

int RegistryKey::SetValue(std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data) const
{
    if (!open_) {
        return ERROR_INVALID_PARAMETER;
    }
    // Both must hold: the right in this handle and a hive that is writable now, since that can be
    // switched after the key was opened.
    if ((access_ & KEY_SET_VALUE) == 0 || !IsHiveWritable(root_)) {
        return ERROR_ACCESS_DENIED;
    }
    RegistryTreeValue stored;
    stored.name = Wide(name);
    if (!IsStorableName(stored.name)) {
        return ERROR_INVALID_PARAMETER;
    }
    stored.type = type;
    if (IsTextType(type)) {
        // The whole span is converted, terminators included. None is added here, so the caller has
        // to pass them as part of data.
        std::u16string text = Wide(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        for (char16_t unit : text) {
            stored.data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            stored.data.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
    } else {
        stored.data.assign(data.begin(), data.end());
    }
    std::u16string folded = FoldRegistryName(stored.name);
    return HiveFor(root_).Write([&](RegistryTreeKey& tree, bool& changed) {
        RegistryTreeKey* node = FindRegistryKey(tree, path_);
        if (node == nullptr) {
            return ERROR_KEY_DELETED;
        }
        auto entry = node->values.find(folded);
        if (entry != node->values.end()) {
            // An existing value keeps the case of its name, as it would on Windows.
            stored.name = entry->second.name;
            // Compared before the move below, which empties stored. Writing the same type and
            // bytes again counts as no change.
            changed = entry->second.type != stored.type || entry->second.data != stored.data;
            entry->second = std::move(stored);
        } else {
            changed = true;
            node->values.emplace(folded, std::move(stored));
        }
        return ERROR_SUCCESS;
    });
}

int RegistryKey::DeleteValue(std::string_view name) const
{
    if (!open_) {
        return ERROR_INVALID_PARAMETER;
    }
    if ((access_ & KEY_SET_VALUE) == 0 || !IsHiveWritable(root_)) {
        return ERROR_ACCESS_DENIED;
    }
    std::u16string folded = FoldRegistryName(Wide(name));
    return HiveFor(root_).Write([&](RegistryTreeKey& tree, bool& changed) {
        RegistryTreeKey* node = FindRegistryKey(tree, path_);
        if (node == nullptr) {
            return ERROR_KEY_DELETED;
        }
        // One result serves both purposes: nothing erased means no change and
        // ERROR_FILE_NOT_FOUND.
        changed = node->values.erase(folded) != 0;
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

int RegistryKey::DeleteTree(std::string_view path) const
{
    if (!open_) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!IsHiveWritable(root_)) {
        return ERROR_ACCESS_DENIED;
    }
    std::u16string wide = Wide(path);
    // The components are views into wide, which therefore has to live until the callback is done.
    auto components = SplitRegistryPath(wide);
    // An empty path would name this key itself, which cannot be deleted through its own handle.
    if (components.empty()) {
        return ERROR_INVALID_PARAMETER;
    }
    return HiveFor(root_).Write([&](RegistryTreeKey& tree, bool& changed) {
        RegistryTreeKey* parent = FindRegistryKey(tree, path_);
        if (parent == nullptr) {
            return ERROR_KEY_DELETED;
        }
        // Stops at the parent of the last component: for "A\B\C" it steps to A and B, and C is
        // then erased from B with all below it.
        for (std::size_t i = 0; parent != nullptr && i + 1 < components.size(); ++i) {
            parent = parent->Find(components[i]);
        }
        changed = parent != nullptr && parent->subKeys.erase(FoldRegistryName(components.back())) != 0;
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

// The index counts in the order of the folded names. Adding or deleting a value between two calls
// shifts the ones behind it, so a loop that deletes as it goes should ask for index 0 again each
// time.
int RegistryKey::EnumValue(std::uint32_t index, std::string& name) const
{
    if (!open_) {
        return ERROR_INVALID_PARAMETER;
    }
    std::u16string found;
    int status = HiveFor(root_).Read([&](RegistryTreeKey& tree) {
        RegistryTreeKey* node = FindRegistryKey(tree, path_);
        if (node == nullptr) {
            return ERROR_KEY_DELETED;
        }
        if (index >= node->values.size()) {
            return ERROR_NO_MORE_ITEMS;
        }
        // Gives the name as written, not the folded map key. The map is walked from its start, so
        // a high index costs more steps.
        found = std::next(node->values.begin(), index)->second.name;
        return ERROR_SUCCESS;
    });
    if (status == ERROR_SUCCESS) {
        name = Narrow(found);
    }
    return status;
}

// Works as EnumValue does, over the sub keys; name is set only on success.
int RegistryKey::EnumKey(std::uint32_t index, std::string& name) const
{
    if (!open_) {
        return ERROR_INVALID_PARAMETER;
    }
    std::u16string found;
    int status = HiveFor(root_).Read([&](RegistryTreeKey& tree) {
        RegistryTreeKey* node = FindRegistryKey(tree, path_);
        if (node == nullptr) {
            return ERROR_KEY_DELETED;
        }
        if (index >= node->subKeys.size()) {
            return ERROR_NO_MORE_ITEMS;
        }
        found = std::next(node->subKeys.begin(), index)->second->name;
        return ERROR_SUCCESS;
    });
    if (status == ERROR_SUCCESS) {
        name = Narrow(found);
    }
    return status;
}

}  // namespace platform
