// One hive shared by the threads of the process and by other processes through its .reg file.
#pragma once

#include "platform/Registry.h"
#include "platform/RegistryTree.h"

#include <functional>
#include <mutex>
#include <string>

namespace platform {

class HiveFile {
public:
    HiveFile(RegistryRoot root, std::string folder);

    // Runs a read on the tree as the file holds it now; a broken file reads as an empty hive.
    int Read(const std::function<int(RegistryTreeKey& root)>& read);

    // Runs a change under the file lock on the tree as the file holds it now, then writes the file whole
    // (temporary file, fsync, rename) when the change answers ERROR_SUCCESS and set changed. A broken file
    // refuses every change with ERROR_BADDB; a file that cannot be written gives ERROR_CANTWRITE.
    int Write(const std::function<int(RegistryTreeKey& root, bool& changed)>& change);

private:
    struct Stamp {
        bool exists = false;
        unsigned long long device = 0, inode = 0, size = 0;
        long long modifiedSeconds = 0, modifiedNanoseconds = 0, changedSeconds = 0, changedNanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };

    static Stamp StampOf(const std::string& path);
    void Refresh();
    void AddStandardKeys();
    bool Save();

    RegistryRoot root_;
    std::string folder_;
    std::string path_;
    std::mutex mutex_;
    RegistryTreeKey tree_;
    bool loaded_ = false;
    bool broken_ = false;
    Stamp stamp_;
    Stamp reported_;  // the broken file state that was reported last, so each is reported once
    std::string pendingReport_;  // sent after the lock is left, so a reporter may use the registry
};

// The process's object for a hive file in the current registry folder.
HiveFile& HiveFor(RegistryRoot root);

bool IsHiveWritable(RegistryRoot root);

// Sends a line to the current registry error reporter.
void ReportRegistryError(std::string_view line);

}  // namespace platform
