// Registration scripts: .reg text whose keys and values are written into, or removed from, the machine hive.
#pragma once

#include "platform/EngineInterfaces.h"

#include <span>
#include <string>
#include <string_view>

namespace platform {

// "%NAME%" in a script stands for the value; the value is escaped as the quoted text of a .reg value.
struct RegistrarReplacement {
    std::string name;
    std::string value;
};

// Writes every key and value of the script (HKEY_CLASSES_ROOT and HKEY_LOCAL_MACHINE keys) in one atomic
// change of the machine hive; a "[-key]" line first removes that key from the hive, so that the key is
// replaced rather than merged. Answers ERROR_SUCCESS, ERROR_INVALID_DATA for a faulty script,
// ERROR_INVALID_PARAMETER for a replacement holding a line end, or the hive's error.
int RegisterFromScript(std::string_view script, std::span<const RegistrarReplacement> replacements);

// Removes what the script registers: each key that the script gives a value or no sub keys, with all below
// it. Keys that the script only passes through on the way (such as "AppID" or "CLSID") stay.
int UnregisterFromScript(std::string_view script, std::span<const RegistrarReplacement> replacements);

// A type library's registration under HKEY_CLASSES_ROOT\TypeLib\{libid}\<version>: its name, the module
// that holds it (for locale 0, "win32"), its flags and its help folder. Unregistering removes the library's key.
int RegisterTypeLibrary(const GUID& libid, std::string_view version, std::string_view name,
                        std::string_view modulePath, std::string_view helpFolder);
int UnregisterTypeLibrary(const GUID& libid);

}  // namespace platform
