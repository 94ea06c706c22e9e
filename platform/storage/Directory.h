// SPDX-License-Identifier: MIT
// BDirectory: an existing folder and its entries.
//
// The entries ("." and ".." left out) are listed sorted by name, byte by byte,
// so whatever reads a folder (the plug-in loader) does so in a reproducible
// order. The listing is taken when the folder is opened and on Rewind().
#pragma once

#include "platform/storage/Node.h"
#include "platform/storage/StorageDefs.h"

#include <string>
#include <vector>

class BEntry;
class BFile;
class BPath;
struct entry_ref;

class BDirectory : public BNode {
public:
    BDirectory();
    explicit BDirectory(const char* path);
    explicit BDirectory(const entry_ref* ref);
    explicit BDirectory(const BEntry* entry);
    BDirectory(const BDirectory* dir, const char* path);
    ~BDirectory() override;

    status_t SetTo(const char* path);
    status_t SetTo(const entry_ref* ref);
    status_t SetTo(const BEntry* entry);
    status_t SetTo(const BDirectory* dir, const char* path);
    void Unset() override;

    // The folder's own entry.
    status_t GetEntry(BEntry* entry) const;
    // The next entry of the listing; B_ENTRY_NOT_FOUND after the last one.
    // `traverse` follows a link to what it names.
    status_t GetNextEntry(BEntry* entry, bool traverse = false);
    status_t GetNextRef(entry_ref* ref);
    status_t Rewind();
    int32 CountEntries() const;

    // Finds `path` (relative to the folder, or absolute); B_ENTRY_NOT_FOUND when
    // it does not exist.
    status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
    // Whether `path` exists in the folder (or below it) and is of that kind.
    bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
    bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;

    // Creates (or, unless `failIfExists`, erases and reopens) the file `path`
    // and opens it read-write into `file` (which may be null).
    status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);
    status_t CreateDirectory(const char* path, BDirectory* dir);

    // The absolute path of `path` taken relative to this folder.
    std::string Resolve(const char* path) const;

private:
    status_t Load();

    std::vector<std::string> fNames;
    size_t fNext = 0;
};

// Creates `path` and every missing folder above it (mode like mkdir -p).
status_t create_directory(const char* path, mode_t mode);
