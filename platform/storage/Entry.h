// SPDX-License-Identifier: MIT
// entry_ref and BEntry: names of entries in the file system.
//
// On Linux an entry_ref holds the absolute path of the folder the entry is in
// (`directory`) and the entry's leaf name (`name`); `device` is the folder's
// device number, informative only. A BEntry is an absolute path whose folder
// exists; the entry itself may or may not exist.
#pragma once

#include "platform/support/SupportDefs.h"

#include <sys/types.h>

#include <cstdint>

class BDirectory;
class BPath;

struct entry_ref {
    entry_ref();
    entry_ref(int64 device, const char* directory, const char* name);
    entry_ref(const entry_ref& other);
    entry_ref(entry_ref&& other) noexcept;
    entry_ref& operator=(const entry_ref& other);
    entry_ref& operator=(entry_ref&& other) noexcept;
    ~entry_ref();

    status_t set_name(const char* name);
    status_t set_directory(const char* directory);

    bool operator==(const entry_ref& other) const;
    bool operator!=(const entry_ref& other) const { return !(*this == other); }

    int64 device = -1;
    char* directory = nullptr; // absolute path of the containing folder
    char* name = nullptr; // leaf name
};

// Fills `ref` for `path` (made absolute; the entry need not exist, its folder
// must). B_OK, B_BAD_VALUE or B_ENTRY_NOT_FOUND.
status_t get_ref_for_path(const char* path, entry_ref* ref);

class BEntry {
public:
    BEntry();
    // `traverse` follows a symbolic link to what it names.
    explicit BEntry(const char* path, bool traverse = false);
    explicit BEntry(const entry_ref* ref, bool traverse = false);
    BEntry(const BDirectory* dir, const char* path, bool traverse = false);
    BEntry(const BEntry& other);
    BEntry& operator=(const BEntry& other);
    ~BEntry();

    status_t SetTo(const char* path, bool traverse = false);
    status_t SetTo(const entry_ref* ref, bool traverse = false);
    status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
    void Unset();
    // B_OK when the entry's folder exists (the entry itself may not).
    status_t InitCheck() const { return fStatus; }

    bool Exists() const;
    bool IsFile() const;
    bool IsDirectory() const;
    bool IsSymLink() const;
    status_t GetSize(off_t* size) const;

    status_t GetPath(BPath* path) const;
    status_t GetRef(entry_ref* ref) const;
    // Copies the leaf name (at most B_FILE_NAME_LENGTH bytes with the zero).
    status_t GetName(char* buffer) const;
    status_t GetParent(BEntry* parent) const;
    status_t GetParent(BDirectory* parent) const;

    // Renames within the folder (a leaf) or moves (an absolute path or one
    // relative to the current folder). An existing target is replaced only
    // with `clobber`: B_FILE_EXISTS otherwise.
    status_t Rename(const char* path, bool clobber = false);
    // Removes the entry (a file, a link or an empty folder).
    status_t Remove();

    // The absolute path, or null when not initialised.
    const char* Path() const;

    bool operator==(const BEntry& other) const;
    bool operator!=(const BEntry& other) const { return !(*this == other); }

private:
    char* fPath = nullptr;
    status_t fStatus = B_NO_INIT;
};
