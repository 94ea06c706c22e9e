// SPDX-License-Identifier: MIT
#include "platform/storage/Path.h"

#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/PathUtil.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Holds one absolute path as a heap string together with a status. Text, entries, folders and
// appended parts all go through SetTo(path, leaf, normalize), which drops the old value, makes the
// text absolute, adds the leaf and may resolve links. A failure there leaves no path and keeps the
// error in fStatus.
BPath::BPath() = default;

BPath::BPath(const char* path, const char* leaf, bool normalize)
{
    SetTo(path, leaf, normalize);
}

BPath::BPath(const entry_ref* ref)
{
    SetTo(ref);
}

BPath::BPath(const BEntry* entry)
{
    SetTo(entry);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize)
{
    SetTo(dir, leaf, normalize);
}

BPath::BPath(const BPath& other)
{
    *this = other;
}

BPath& BPath::operator=(const BPath& other)
{
    if (this == &other)
        return *this;
    Unset();
    if (other.fPath)
        fPath = strdup(other.fPath);
    fStatus = other.fStatus;
    return *this;
}

BPath& BPath::operator=(const char* path)
{
    SetTo(path);
    return *this;
}

BPath::~BPath()
{
    Unset();
}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
    Unset();
    // An absolute leaf is refused because joining would quietly turn it into a relative one. An
    // empty leaf is allowed and adds nothing.
    if (!path || !*path || (leaf && leaf[0] == '/'))
        return fStatus = B_BAD_VALUE;
    std::string full = kit::absolute_path(path);
    if (full.empty())
        return fStatus = B_ERROR;
    if (leaf && *leaf)
        full = kit::join_path(full, leaf);
    if (normalize) {
        std::string resolved;
        status_t status = kit::resolve_links(full, &resolved);
        if (status != B_OK)
            return fStatus = status;
        full = resolved;
    }
    fPath = strdup(full.c_str());
    return fStatus = B_OK;
}

status_t BPath::SetTo(const entry_ref* ref)
{
    Unset();
    if (!ref || !ref->directory || !ref->name)
        return fStatus = B_BAD_VALUE;
    return SetTo(ref->directory, ref->name);
}

status_t BPath::SetTo(const BEntry* entry)
{
    Unset();
    if (!entry || entry->InitCheck() != B_OK)
        return fStatus = B_BAD_VALUE;
    return SetTo(entry->Path());
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
    Unset();
    if (!dir || dir->InitCheck() != B_OK)
        return fStatus = B_BAD_VALUE;
    return SetTo(dir->Path(), leaf, normalize);
}

void BPath::Unset()
{
    std::free(fPath);
    fPath = nullptr;
    fStatus = B_NO_INIT;
}

status_t BPath::Append(const char* path, bool normalize)
{
    // A refusal here leaves the present path as it was, while a failure inside SetTo clears it.
    if (fStatus != B_OK || !path || path[0] == '/')
        return B_BAD_VALUE;
    // SetTo frees fPath before it reads its argument, so the base has to be a copy.
    std::string base = fPath;
    return SetTo(base.c_str(), path, normalize);
}

const char* BPath::Leaf() const
{
    if (!fPath)
        return nullptr;
    // Relies on a stored path being absolute, so that a slash is always found; for "/" the result
    // is the empty string after it.
    return std::strrchr(fPath, '/') + 1;
}

status_t BPath::GetParent(BPath* parent) const
{
    // The parent is built as a separate string first, so a path may be passed itself as `parent`:
    // "/a/b" then becomes "/a".
    return kit::set_to_parent(fStatus, fPath, parent);
}

bool BPath::operator==(const BPath& other) const
{
    // Two unset paths are equal, whatever error each one holds.
    if (!fPath || !other.fPath)
        return fPath == other.fPath;
    return std::strcmp(fPath, other.fPath) == 0;
}

bool BPath::operator==(const char* path) const
{
    if (!fPath || !path)
        return !fPath && !path;
    return std::strcmp(fPath, path) == 0;
}
