// Reading and writing one hive as a .reg text file ("Windows Registry Editor Version 5.00").
#pragma once

#include "platform/Registry.h"
#include "platform/RegistryTree.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RegFileError {
    int line = 0;
    std::string reason;
};

// The hive's name as it starts every key path of its file ("HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER").
std::u16string_view HiveRootName(RegistryRoot root);

// Parses a whole file (UTF-16LE with or without a byte-order mark, or UTF-8) into root, which must be
// empty. Keys of HKEY_CLASSES_ROOT go below Software\Classes of the machine hive. False with the first
// faulty line when the text is not a well-formed .reg file of this hive.
bool ParseRegFile(std::string_view bytes, RegistryRoot hive, RegistryTreeKey& root, RegFileError& error);

// As ParseRegFile, and also lists the paths (below the hive's root) of the "[-key]" lines in their order, so
// that a script can remove keys from a live hive before writing them again.
bool ParseRegScript(std::string_view bytes, RegistryRoot hive, RegistryTreeKey& root,
                    std::vector<std::u16string>& removedKeys, RegFileError& error);

// The whole hive as the bytes of a .reg file: UTF-16LE with a byte-order mark and CR LF line ends, as
// regedit exports. Every value is written so that parsing gives back its type and bytes unchanged.
std::string FormatRegFile(const RegistryTreeKey& root, RegistryRoot hive);

}  // namespace platform
