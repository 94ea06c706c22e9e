// SPDX-License-Identifier: MIT
#include "platform/storage/Node.h"

#include "platform/storage/Entry.h"
#include "platform/storage/PathUtil.h"
#include "platform/support/Errors.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Length of the type code in front of each stored value. Sizes and offsets the callers see leave
// it out; those given to the xattr calls include it.
constexpr size_t kTypeSize = sizeof(type_code);

std::string user_name(const char* name)
{
    return std::string("user.") + name;
}

status_t xattr_error(int err)
{
    // No attributes on this file system, or none of ours.
    if (err == ENOTSUP || err == EPERM)
        return B_NOT_SUPPORTED;
    return status_from_errno(err);
}

} // namespace

BNode::BNode() = default;

BNode::BNode(const char* path)
{
    SetTo(path);
}

BNode::BNode(const entry_ref* ref)
{
    SetTo(ref);
}

BNode::BNode(const BEntry* entry)
{
    SetTo(entry);
}

BNode::~BNode()
{
    // The derived part is already gone when this runs, so only this class's Unset can be called;
    // the qualified name says so.
    BNode::Unset();
}

status_t BNode::SetTo(const char* path)
{
    // Virtual, so a derived class's own Unset runs before the new path is looked at.
    Unset();
    if (!path || !*path)
        return fStatus = B_BAD_VALUE;
    std::string full = kit::absolute_path(path);
    struct stat st;
    // stat follows symbolic links, so a link whose target is missing fails here.
    if (full.empty() || stat(full.c_str(), &st) != 0)
        return fStatus = full.empty() ? B_ERROR : status_from_errno(errno);
    return SetPathAndStatus(full.c_str(), B_OK);
}

status_t BNode::SetTo(const entry_ref* ref)
{
    Unset();
    if (!ref || !ref->directory || !ref->name)
        return fStatus = B_BAD_VALUE;
    std::string full = kit::join_path(ref->directory, ref->name);
    // The path overload does the rest, including the check that the file exists.
    return SetTo(full.c_str());
}

status_t BNode::SetTo(const BEntry* entry)
{
    Unset();
    if (!entry || entry->InitCheck() != B_OK)
        return fStatus = B_BAD_VALUE;
    return SetTo(entry->Path());
}

void BNode::Unset()
{
    std::free(fPath);
    fPath = nullptr;
    // The descriptor is only forgotten here, not closed.
    fFd = -1;
    fStatus = B_NO_INIT;
}

status_t BNode::SetPathAndStatus(const char* path, status_t status)
{
    // The node keeps its own copy of the path, released here and in Unset.
    std::free(fPath);
    fPath = path ? strdup(path) : nullptr;
    return fStatus = status;
}

ssize_t BNode::GetXattr(const char* fullName, void* buffer, size_t size) const
{
    // An open descriptor goes first: it stays with the same file even if the path is renamed or
    // replaced meanwhile. With size 0 the call only answers the value's length.
    ssize_t n = fFd >= 0 ? fgetxattr(fFd, fullName, buffer, size)
                         : getxattr(fPath, fullName, buffer, size);
    return n < 0 ? xattr_error(errno) : n;
}

status_t BNode::SetXattr(const char* fullName, const void* buffer, size_t size)
{
    int r = fFd >= 0 ? fsetxattr(fFd, fullName, buffer, size, 0)
                     : setxattr(fPath, fullName, buffer, size, 0);
    return r < 0 ? xattr_error(errno) : B_OK;
}

status_t BNode::RemoveXattr(const char* fullName)
{
    int r = fFd >= 0 ? fremovexattr(fFd, fullName) : removexattr(fPath, fullName);
    return r < 0 ? xattr_error(errno) : B_OK;
}

// The whole stored value (type code first), or a negative status.
template <class Get>
static ssize_t read_whole(Get get, const std::string& fullName, std::vector<uint8>* value)
{
    // The value may grow between the two calls: try again then.
    for (int attempt = 0; attempt < 4; attempt++) {
        // Asks for the length alone, to size the buffer for the second call.
        ssize_t size = get(fullName.c_str(), nullptr, 0);
        if (size < 0)
            return size;
        value->resize(static_cast<size_t>(size));
        ssize_t n = get(fullName.c_str(), value->data(), value->size());
        if (n >= 0) {
            // The value may also have shrunk since it was measured; without this, stale zeros
            // would count as data.
            value->resize(static_cast<size_t>(n));
            return n;
        }
        // Only a buffer that has become too small is worth another round; other errors go straight
        // to the caller.
        if (n != B_BUFFER_OVERFLOW)
            return n;
    }
    return B_BUFFER_OVERFLOW;
}

ssize_t BNode::ReadAttr(
    const char* name, type_code type, off_t offset, void* buffer, size_t size) const
{
    (void)type;
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (!name || !*name || offset < 0 || (!buffer && size))
        return B_BAD_VALUE;
    auto getter = [this](const char* n, void* b, size_t s) { return GetXattr(n, b, s); };
    std::vector<uint8> value;
    ssize_t n = read_whole(getter, user_name(name), &value);
    if (n < 0)
        return n;
    // Too short to hold a type code, so the value was not written by WriteAttr.
    if (value.size() < kTypeSize)
        return B_BAD_DATA;
    size_t dataSize = value.size() - kTypeSize;
    // Reading at or past the end is no error and gives 0 bytes. The test also keeps the
    // subtraction below from wrapping around.
    if (static_cast<uint64>(offset) >= dataSize)
        return 0;
    // A stored value of 14 bytes has 10 of data: reading 5 from offset 8 gives min(5, 2) = 2
    // bytes, taken from stored byte 12 on.
    size_t count = std::min(size, dataSize - static_cast<size_t>(offset));
    std::memcpy(buffer, value.data() + kTypeSize + offset, count);
    return static_cast<ssize_t>(count);
}

ssize_t BNode::WriteAttr(
    const char* name, type_code type, off_t offset, const void* buffer, size_t size)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (!name || !*name || offset < 0 || (!buffer && size))
        return B_BAD_VALUE;
    std::string fullName = user_name(name);
    std::vector<uint8> value;
    // Extended attributes can only be set whole, so a write in the middle reads the old value,
    // changes it in memory and stores it all again.
    if (offset > 0) {
        auto getter = [this](const char* n, void* b, size_t s) { return GetXattr(n, b, s); };
        ssize_t n = read_whole(getter, fullName, &value);
        // A missing attribute is simply begun; any other read error stops here, before the stored
        // value is touched.
        if (n < 0 && n != B_ENTRY_NOT_FOUND)
            return n;
        if (value.size() < kTypeSize)
            value.assign(kTypeSize, 0);
    } else {
        value.assign(kTypeSize, 0);
    }
    // For a missing attribute, 2 bytes at offset 3 give 4 + 3 + 2 = 9: the type code, three zeros
    // for the gap, then the data. A longer old value keeps its tail.
    size_t end = kTypeSize + static_cast<size_t>(offset) + size;
    if (value.size() < end)
        value.resize(end, 0);
    // Written on a partial write too, so the whole attribute takes on the type given last.
    std::memcpy(value.data(), &type, kTypeSize);
    // With size 0 `buffer` may be null, which memcpy must not be given. The attribute then holds
    // just its type code and any data kept from before.
    if (size)
        std::memcpy(value.data() + kTypeSize + offset, buffer, size);
    status_t status = SetXattr(fullName.c_str(), value.data(), value.size());
    return status == B_OK ? static_cast<ssize_t>(size) : status;
}

status_t BNode::RemoveAttr(const char* name)
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (!name || !*name)
        return B_BAD_VALUE;
    return RemoveXattr(user_name(name).c_str());
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
    if (fStatus != B_OK)
        return B_NO_INIT;
    if (!name || !*name || !info)
        return B_BAD_VALUE;
    auto getter = [this](const char* n, void* b, size_t s) { return GetXattr(n, b, s); };
    std::vector<uint8> value;
    // The type code sits inside the value, so the value is read for it; `info` is filled only once
    // that has worked.
    ssize_t n = read_whole(getter, user_name(name), &value);
    if (n < 0)
        return static_cast<status_t>(n);
    if (value.size() < kTypeSize)
        return B_BAD_DATA;
    std::memcpy(&info->type, value.data(), kTypeSize);
    info->size = static_cast<off_t>(value.size() - kTypeSize);
    return B_OK;
}
