// SPDX-License-Identifier: MIT
#include "platform/storage/Directory.h"

#include "platform/storage/Entry.h"
#include "platform/storage/File.h"
#include "platform/storage/PathUtil.h"
#include "platform/support/Errors.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Opens folders by path, walks their entries and creates files and folders in them. Each way of
// opening a folder ends in the path form of SetTo, which checks that the path names a folder and
// then has Load fill fNames with a sorted snapshot. GetNextEntry and GetNextRef walk that snapshot
// through the one cursor fNext, so a call to either moves both on. Counting and lookups ask the
// disk instead and leave the walk where it is. Calls on a folder that did not open hand back its
// InitCheck status, or false.
status_t list_names(const char* path, std::vector<std::string>* names)
{
    DIR* dir = opendir(path);
    if (!dir)
        return status_from_errno(errno);
    // Cleared only once the folder is open, so a Rewind that fails here keeps the old names.
    names->clear();
    while (dirent* d = readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        names->emplace_back(d->d_name);
    }
    closedir(dir);
    // readdir gives no fixed order. Comparing bytes puts "Zed" before "alpha" and "10" before "9".
    std::sort(names->begin(), names->end());
    return B_OK;
}

// Expects the result of lstat, since stat would never report a link. Whatever is neither link nor
// folder, a device or a pipe included, counts as a file.
bool node_matches(const struct stat& st, int32 flags)
{
    if (S_ISLNK(st.st_mode))
        return flags & B_SYMLINK_NODE;
    if (S_ISDIR(st.st_mode))
        return flags & B_DIRECTORY_NODE;
    return flags & B_FILE_NODE;
}

} // namespace

BDirectory::BDirectory() = default;

BDirectory::BDirectory(const char* path)
{
    SetTo(path);
}

BDirectory::BDirectory(const entry_ref* ref)
{
    SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry)
{
    SetTo(entry);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path)
{
    SetTo(dir, path);
}

BDirectory::~BDirectory() = default;

status_t BDirectory::SetTo(const char* path)
{
    Unset();
    status_t status = BNode::SetTo(path);
    if (status != B_OK)
        return status;
    struct stat st;
    // stat follows links, so a link to a folder opens as that folder.
    if (stat(Path(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        // The base node is already set to the path here, so it is undone before the error is
        // reported.
        BNode::Unset();
        return SetPathAndStatus(nullptr, B_NOT_A_DIRECTORY);
    }
    status = Load();
    if (status != B_OK) {
        BNode::Unset();
        return SetPathAndStatus(nullptr, status);
    }
    return B_OK;
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
    // Closing comes before the argument check, so a bad ref leaves the object closed and not on
    // its former folder.
    Unset();
    if (!ref || !ref->directory || !ref->name)
        return SetPathAndStatus(nullptr, B_BAD_VALUE);
    std::string full = kit::join_path(ref->directory, ref->name);
    return SetTo(full.c_str());
}

status_t BDirectory::SetTo(const BEntry* entry)
{
    Unset();
    if (!entry || entry->InitCheck() != B_OK)
        return SetPathAndStatus(nullptr, B_BAD_VALUE);
    return SetTo(entry->Path());
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
    Unset();
    if (!dir || dir->InitCheck() != B_OK || !path)
        return SetPathAndStatus(nullptr, B_BAD_VALUE);
    std::string full = dir->Resolve(path);
    return SetTo(full.c_str());
}

void BDirectory::Unset()
{
    fNames.clear();
    fNext = 0;
    BNode::Unset();
}

status_t BDirectory::Load()
{
    fNext = 0;
    return list_names(Path(), &fNames);
}

// An absolute path ignores the folder: from "/a/b", "c" gives "/a/b/c" while "/x" stays "/x".
// Without an open folder, relative paths start at the root.
std::string BDirectory::Resolve(const char* path) const
{
    if (!path)
        return std::string();
    if (path[0] == '/')
        return kit::tidy_path(path);
    return kit::join_path(Path() ? Path() : "/", path);
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
    if (!entry)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return InitCheck();
    return entry->SetTo(Path());
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
    if (!entry)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return InitCheck();
    // An entry that cannot be set up (a dangling link, with `traverse`, or one
    // removed since the listing) is passed over, so one bad entry does not
    // hide the ones after it.
    while (fNext < fNames.size()) {
        // fNext moves on before the entry is tried, so a name that fails is used up and not met
        // again by the next call.
        std::string full = kit::join_path(Path(), fNames[fNext++].c_str());
        if (entry->SetTo(full.c_str(), traverse) == B_OK)
            return B_OK;
    }
    // Past the end the caller's entry is emptied, so it cannot be mistaken for another result.
    // Later calls end here too until the folder is listed again.
    entry->Unset();
    return B_ENTRY_NOT_FOUND;
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
    if (!ref)
        return B_BAD_VALUE;
    BEntry entry;
    // Links are not followed, so the ref names the link itself.
    status_t status = GetNextEntry(&entry, false);
    if (status != B_OK)
        return status;
    return entry.GetRef(ref);
}

status_t BDirectory::Rewind()
{
    if (InitCheck() != B_OK)
        return InitCheck();
    return Load();
}

int32 BDirectory::CountEntries() const
{
    if (InitCheck() != B_OK)
        return InitCheck();
    // A separate list keeps fNames and fNext untouched. The count is that of the folder now and
    // may differ from the number of names in the walk.
    std::vector<std::string> names;
    status_t status = list_names(Path(), &names);
    return status == B_OK ? static_cast<int32>(names.size()) : status;
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
    if (!path || !entry)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return InitCheck();
    status_t status = entry->SetTo(Resolve(path).c_str(), traverse);
    if (status != B_OK)
        return status;
    // BEntry::SetTo needs only the parent folder to exist, so a missing leaf gets this far and has
    // to be caught here.
    if (!entry->Exists()) {
        entry->Unset();
        return B_ENTRY_NOT_FOUND;
    }
    return B_OK;
}

bool BDirectory::Contains(const char* path, int32 nodeFlags) const
{
    if (!path || InitCheck() != B_OK)
        return false;
    std::string full = Resolve(path);
    std::string base = Path();
    // The added slash keeps "/a/bc" from passing as part of "/a/b", and also leaves out the folder
    // itself. The root is exempt because its prefix would become "//".
    if (base != "/" && full.compare(0, base.size() + 1, base + "/") != 0)
        return false;
    struct stat st;
    return lstat(full.c_str(), &st) == 0 && node_matches(st, nodeFlags);
}

bool BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
    if (!entry || entry->InitCheck() != B_OK)
        return false;
    return Contains(entry->Path(), nodeFlags);
}

status_t BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
    if (!path || !*path)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return InitCheck();
    uint32 mode = B_READ_WRITE | B_CREATE_FILE | (failIfExists ? B_FAIL_IF_EXISTS : B_ERASE_FILE);
    // Stands in when the caller wants no open file; the file is still created and the status
    // returned.
    BFile local;
    BFile* target = file ? file : &local;
    return target->SetTo(Resolve(path).c_str(), mode);
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
    if (!path || !*path)
        return B_BAD_VALUE;
    if (InitCheck() != B_OK)
        return InitCheck();
    std::string full = Resolve(path);
    // Makes the last folder only: a missing parent or a name already taken is an error, unlike in
    // create_directory.
    if (mkdir(full.c_str(), 0755) != 0)
        return status_from_errno(errno);
    // An error from here means the folder was made but could not be opened.
    return dir ? dir->SetTo(full.c_str()) : B_OK;
}

status_t create_directory(const char* path, mode_t mode)
{
    if (!path || !*path)
        return B_BAD_VALUE;
    std::string full = kit::absolute_path(path);
    if (full.empty())
        return B_ERROR;
    // Each folder from the top down.
    for (size_t i = 1; i <= full.size(); i++) {
        // Stops at each slash and at the end: "/a/b" makes "/a" at i = 2 and "/a/b" at i = 4.
        // Starting at 1 skips the leading slash.
        if (i != full.size() && full[i] != '/')
            continue;
        std::string part = full.substr(0, i);
        // Folders already there are expected. EEXIST also covers a plain file of that name, which
        // fails the next mkdir or, in last place, the check below. Folders made before a failure
        // stay.
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return status_from_errno(errno);
    }
    struct stat st;
    if (stat(full.c_str(), &st) != 0)
        return status_from_errno(errno);
    return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}
