// SPDX-License-Identifier: MIT
// BNode: an existing file or folder, with typed attributes.
//
// Attributes are Linux extended attributes in the "user." namespace: the
// attribute "name" is stored as "user.name", its value prefixed by the 4-byte
// type code (in the machine's byte order). A file system that refuses them
// makes the transfer fail with B_NOT_SUPPORTED, and nothing else changes.
#pragma once

#include "platform/storage/StorageDefs.h"
#include "platform/support/SupportDefs.h"

#include <sys/types.h>

struct entry_ref;
class BEntry;
class BNodeInfo;

struct attr_info {
    uint32 type;
    off_t size;
};

class BNode {
public:
    BNode();
    explicit BNode(const char* path);
    explicit BNode(const entry_ref* ref);
    explicit BNode(const BEntry* entry);
    virtual ~BNode();

    BNode(const BNode&) = delete;
    BNode& operator=(const BNode&) = delete;

    status_t SetTo(const char* path);
    status_t SetTo(const entry_ref* ref);
    status_t SetTo(const BEntry* entry);
    virtual void Unset();
    // B_OK when the node exists and is usable.
    status_t InitCheck() const { return fStatus; }

    // Reads up to `size` bytes of the value from `offset`; answers the bytes
    // read, or B_ENTRY_NOT_FOUND (no such attribute), B_NOT_SUPPORTED, B_NO_INIT,
    // B_BAD_VALUE. The type is not compared, as on the old platform.
    ssize_t ReadAttr(
        const char* name, type_code type, off_t offset, void* buffer, size_t size) const;
    // Writes `size` bytes at `offset`: at offset 0 the value is replaced, past
    // it the old value is kept around the written bytes. Answers `size`, or a
    // negative status.
    ssize_t WriteAttr(
        const char* name, type_code type, off_t offset, const void* buffer, size_t size);
    status_t RemoveAttr(const char* name);
    status_t GetAttrInfo(const char* name, attr_info* info) const;

    // The path the node was opened by, or null.
    const char* Path() const { return fPath; }

protected:
    // For BFile: the open descriptor attributes go through.
    void SetDescriptor(int fd) { fFd = fd; }
    int Descriptor() const { return fFd; }
    status_t SetPathAndStatus(const char* path, status_t status);

private:
    friend class BNodeInfo;

    // Raw access to one extended attribute by its full name.
    ssize_t GetXattr(const char* fullName, void* buffer, size_t size) const;
    status_t SetXattr(const char* fullName, const void* buffer, size_t size);
    status_t RemoveXattr(const char* fullName);

    char* fPath = nullptr;
    int fFd = -1;
    status_t fStatus = B_NO_INIT;
};
