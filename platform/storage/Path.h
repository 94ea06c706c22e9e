// SPDX-License-Identifier: MIT
// BPath: an absolute path string.
//
// A relative path is taken against the current folder. The path is always
// kept tidy ("//", "/./" and a trailing slash removed, ".." folded against the
// text before it); `normalize` also resolves symbolic links, which needs the
// folder to exist. The entry need not exist.
#pragma once

#include "platform/support/SupportDefs.h"

struct entry_ref;
class BDirectory;
class BEntry;

class BPath {
public:
    BPath();
    explicit BPath(const char* path, const char* leaf = nullptr, bool normalize = false);
    explicit BPath(const entry_ref* ref);
    explicit BPath(const BEntry* entry);
    BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
    BPath(const BPath& other);
    BPath& operator=(const BPath& other);
    BPath& operator=(const char* path);
    ~BPath();

    status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
    status_t SetTo(const entry_ref* ref);
    status_t SetTo(const BEntry* entry);
    status_t SetTo(const BDirectory* dir, const char* leaf, bool normalize = false);
    void Unset();
    status_t InitCheck() const { return fStatus; }

    // Adds a relative path; B_BAD_VALUE for an absolute one.
    status_t Append(const char* path, bool normalize = false);

    // The path, or null when not initialised.
    const char* Path() const { return fPath; }
    // The last component ("" for "/"), or null when not initialised.
    const char* Leaf() const;
    // B_ENTRY_NOT_FOUND for "/".
    status_t GetParent(BPath* parent) const;

    bool operator==(const BPath& other) const;
    bool operator==(const char* path) const;
    bool operator!=(const BPath& other) const { return !(*this == other); }
    bool operator!=(const char* path) const { return !(*this == path); }

private:
    char* fPath = nullptr;
    status_t fStatus = B_NO_INIT;
};
