// SPDX-License-Identifier: MIT
// BNodeInfo: a file's type, stored the freedesktop way as the extended
// attribute "user.mime_type" (the bare type string).
#pragma once

#include "platform/storage/StorageDefs.h"
#include "platform/support/SupportDefs.h"

class BNode;

class BNodeInfo {
public:
    BNodeInfo();
    explicit BNodeInfo(BNode* node);
    ~BNodeInfo();

    status_t SetTo(BNode* node);
    status_t InitCheck() const;

    // Sets the type (null removes it). B_BAD_VALUE for a malformed type,
    // B_NOT_SUPPORTED where the file system has no attributes.
    status_t SetType(const char* type);
    // Copies the type into `type` (B_MIME_TYPE_LENGTH bytes);
    // B_ENTRY_NOT_FOUND when the file has none.
    status_t GetType(char* type) const;

private:
    BNode* fNode = nullptr;
};
