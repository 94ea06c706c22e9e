// SPDX-License-Identifier: MIT
#include "platform/storage/Entry.h"

#include "platform/storage/Directory.h"
#include "platform/storage/Path.h"
#include "platform/storage/PathUtil.h"
#include "platform/storage/StorageDefs.h"
#include "platform/support/Errors.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

// entry_ref ------------------------------------------------------------------

static char* dup_or_null(const char* text)
{
    // strdup allocates with malloc, so these strings are released with std::free. Null stays null,
    // so an unset field is copied as unset.
    return text ? strdup(text) : nullptr;
}

entry_ref::entry_ref() = default;

entry_ref::entry_ref(int64 dev, const char* dir, const char* leaf)
    : device(dev), directory(dup_or_null(dir)), name(dup_or_null(leaf))
{
}

entry_ref::entry_ref(const entry_ref& other)
    : device(other.device), directory(dup_or_null(other.directory)), name(dup_or_null(other.name))
{
}

entry_ref::entry_ref(entry_ref&& other) noexcept
    : device(other.device), directory(other.directory), name(other.name)
{
    // The strings now belong to this object; left in place, both destructors would free them.
    other.directory = nullptr;
    other.name = nullptr;
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
    if (this != &other) {
        // The copy is complete before the move assignment frees the old strings, and the temporary
        // has nothing left to free.
        entry_ref copy(other);
        *this = std::move(copy);
    }
    return *this;
}

entry_ref& entry_ref::operator=(entry_ref&& other) noexcept
{
    if (this != &other) {
        std::free(directory);
        std::free(name);
        device = other.device;
        directory = other.directory;
        name = other.name;
        other.directory = nullptr;
        other.name = nullptr;
    }
    return *this;
}

entry_ref::~entry_ref()
{
    // Freeing null does nothing, so a default or moved-from ref needs no check.
    std::free(directory);
    std::free(name);
}

// Null clears the name, and BEntry::SetTo then refuses the ref with B_BAD_VALUE.
status_t entry_ref::set_name(const char* leaf)
{
    std::free(name);
    name = dup_or_null(leaf);
    return B_OK;
}

status_t entry_ref::set_directory(const char* dir)
{
    std::free(directory);
    directory = dup_or_null(dir);
    return B_OK;
}

// Compares the text of folder and name; device plays no part. Two unset fields are equal, an unset
// and a set one are not.
bool entry_ref::operator==(const entry_ref& other) const
{
    auto same = [](const char* a, const char* b) {
        return (!a && !b) || (a && b && std::strcmp(a, b) == 0);
    };
    return same(directory, other.directory) && same(name, other.name);
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
    if (!path || !ref)
        return B_BAD_VALUE;
    // A temporary entry does the checking, so the file itself may be missing but its parent folder
    // must exist. On failure ref is left as it was.
    BEntry entry(path);
    if (entry.InitCheck() != B_OK)
        return entry.InitCheck();
    return entry.GetRef(ref);
}

// BEntry ---------------------------------------------------------------------

BEntry::BEntry() = default;

BEntry::BEntry(const char* path, bool traverse)
{
    SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse)
{
    SetTo(ref, traverse);
}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse)
{
    SetTo(dir, path, traverse);
}

BEntry::BEntry(const BEntry& other)
{
    *this = other;
}

BEntry& BEntry::operator=(const BEntry& other)
{
    // Assigning an entry to itself must stop here, since Unset would free the very path about to
    // be copied.
    if (this != &other) {
        Unset();
        fPath = dup_or_null(other.fPath);
        // The status is copied as well, so a copy of a failed entry reports the same failure.
        fStatus = other.fStatus;
    }
    return *this;
}

BEntry::~BEntry()
{
    Unset();
}

// Accepts a path whose parent folder exists, whether or not the leaf does, which lets an entry
// name a file yet to be created. Unset runs first and fPath is filled last, so each failure leaves
// fPath null with the reason in fStatus.
status_t BEntry::SetTo(const char* path, bool traverse)
{
    Unset();
    if (!path || !*path)
        return fStatus = B_BAD_VALUE;
    std::string full = kit::absolute_path(path);
    if (full.empty())
        return fStatus = B_ERROR;
    // The limit includes the closing null byte that GetName writes: were it 256, a leaf of 255
    // bytes would pass and one of 256 would not.
    if (kit::leaf_of(full).size() >= static_cast<size_t>(B_FILE_NAME_LENGTH))
        return fStatus = B_NAME_TOO_LONG;

    struct stat st;
    std::string folder = kit::parent_of(full);
    // stat follows links, so the parent may be a link to a folder.
    if (stat(folder.c_str(), &st) != 0)
        return fStatus = status_from_errno(errno);
    if (!S_ISDIR(st.st_mode))
        return fStatus = B_NOT_A_DIRECTORY;

    // Only a leaf that is itself a link is resolved; other paths keep their spelling, even when a
    // folder above is a link.
    if (traverse && lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char buffer[B_PATH_NAME_LENGTH * 4];
        // realpath may write up to PATH_MAX bytes, so the buffer must not be made smaller than
        // that.
        if (!realpath(full.c_str(), buffer))
            return fStatus = B_ENTRY_NOT_FOUND; // a dangling link
        full = buffer;
    }
    fPath = strdup(full.c_str());
    return fStatus = B_OK;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
    Unset();
    // A default or moved-from ref has no strings and is refused. The ref's device is not looked
    // at.
    if (!ref || !ref->directory || !ref->name)
        return fStatus = B_BAD_VALUE;
    std::string full = kit::join_path(ref->directory, ref->name);
    return SetTo(full.c_str(), traverse);
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
    Unset();
    if (!dir || dir->InitCheck() != B_OK || !path)
        return fStatus = B_BAD_VALUE;
    std::string full = dir->Resolve(path);
    return SetTo(full.c_str(), traverse);
}

void BEntry::Unset()
{
    std::free(fPath);
    fPath = nullptr;
    fStatus = B_NO_INIT;
}

// lstat looks at the entry itself, so a dangling link exists. The test is needed even after a
// successful SetTo, which does not require the leaf.
bool BEntry::Exists() const
{
    struct stat st;
    return fPath && lstat(fPath, &st) == 0;
}

// A link to a file is not a file here, as lstat does not follow it; IsDirectory treats links to
// folders alike.
bool BEntry::IsFile() const
{
    struct stat st;
    return fPath && lstat(fPath, &st) == 0 && S_ISREG(st.st_mode);
}

bool BEntry::IsDirectory() const
{
    struct stat st;
    return fPath && lstat(fPath, &st) == 0 && S_ISDIR(st.st_mode);
}

bool BEntry::IsSymLink() const
{
    struct stat st;
    return fPath && lstat(fPath, &st) == 0 && S_ISLNK(st.st_mode);
}

status_t BEntry::GetSize(off_t* size) const
{
    if (!size)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    struct stat st;
    // For a link this gives the size of the link itself, not of its target.
    if (lstat(fPath, &st) != 0)
        return status_from_errno(errno);
    *size = st.st_size;
    return B_OK;
}

status_t BEntry::GetPath(BPath* path) const
{
    if (!path)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    return path->SetTo(fPath);
}

status_t BEntry::GetRef(entry_ref* ref) const
{
    if (!ref)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    std::string full = fPath;
    std::string folder = kit::parent_of(full);
    // "/a/b" becomes folder "/a" and name "b". The root has no leaf, so "." serves as its name.
    std::string leaf = full == "/" ? std::string(".") : kit::leaf_of(full);
    struct stat st;
    // The device is the parent folder's, so a mount point gets that of the file system it sits on.
    // If it cannot be read, -1 is stored and the call still succeeds.
    int64 device = stat(folder.c_str(), &st) == 0 ? static_cast<int64>(st.st_dev) : -1;
    *ref = entry_ref(device, folder.c_str(), leaf.c_str());
    return B_OK;
}

status_t BEntry::GetName(char* buffer) const
{
    if (!buffer)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    std::string leaf = kit::leaf_of(fPath);
    if (leaf.empty())
        leaf = "/";
    // The buffer must hold B_FILE_NAME_LENGTH bytes even for a short name, since strncpy fills the
    // rest with zeros. It adds no end to a name it cuts, hence the next line.
    std::strncpy(buffer, leaf.c_str(), B_FILE_NAME_LENGTH - 1);
    buffer[B_FILE_NAME_LENGTH - 1] = '\0';
    return B_OK;
}

status_t BEntry::GetParent(BEntry* parent) const
{
    return kit::set_to_parent(fStatus, fPath, parent);
}

status_t BEntry::GetParent(BDirectory* parent) const
{
    return kit::set_to_parent(fStatus, fPath, parent);
}

// From "/a/b", the target "c" means "/a/c", while "/x/y" is taken as it stands.
status_t BEntry::Rename(const char* path, bool clobber)
{
    if (!path || !*path)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    // A relative target is taken in the entry's own folder.
    std::string target
        = path[0] == '/' ? kit::tidy_path(path) : kit::join_path(kit::parent_of(fPath), path);
    // Without this, renaming to the same path with clobber off would fail, because the target
    // already exists.
    if (target == fPath)
        return B_OK;
    if (clobber) {
        if (rename(fPath, target.c_str()) != 0)
            return status_from_errno(errno);
    } else {
        // Atomic where the file system can; a race-prone check otherwise.
        if (renameat2(AT_FDCWD, fPath, AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
            // Only these two errors mean the flag is not supported. Others, such as a target that
            // exists, are final and must not reach the plain rename, which would replace it.
            if (errno != EINVAL && errno != ENOSYS)
                return status_from_errno(errno);
            struct stat st;
            // lstat makes a dangling link count as a name already taken.
            if (lstat(target.c_str(), &st) == 0)
                return B_FILE_EXISTS;
            if (rename(fPath, target.c_str()) != 0)
                return status_from_errno(errno);
        }
    }
    // The entry follows the file to its new path, but only after success; a failed rename leaves
    // it on the old one.
    std::free(fPath);
    fPath = strdup(target.c_str());
    return B_OK;
}

status_t BEntry::Remove()
{
    if (fStatus != B_OK)
        return fStatus;
    struct stat st;
    if (lstat(fPath, &st) != 0)
        return status_from_errno(errno);
    // A link is unlinked and its target kept, even if that is a folder. rmdir takes only empty
    // folders. The entry keeps its path afterwards, so it can still be used to create the file
    // anew.
    int result = S_ISDIR(st.st_mode) ? rmdir(fPath) : unlink(fPath);
    return result == 0 ? B_OK : status_from_errno(errno);
}

const char* BEntry::Path() const
{
    // The entry owns this string: it lasts until the entry is set again, assigned to, renamed,
    // unset or destroyed.
    return fPath;
}

bool BEntry::operator==(const BEntry& other) const
{
    // With a null on either side, the two are equal only if both are null, whatever their
    // statuses. Otherwise the text decides, so two paths to one file through a link differ.
    if (!fPath || !other.fPath)
        return fPath == other.fPath;
    return std::strcmp(fPath, other.fPath) == 0;
}
