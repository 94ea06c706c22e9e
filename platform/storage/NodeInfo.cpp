// SPDX-License-Identifier: MIT
#include "platform/storage/NodeInfo.h"

#include "platform/storage/MimeType.h"
#include "platform/storage/Node.h"

#include <cstring>

namespace {
// Reads, writes and removes a file's type as one extended attribute, through a node that the
// caller owns and must keep alive while this object uses it.
constexpr const char* kTypeAttribute = "user.mime_type";
}

BNodeInfo::BNodeInfo() = default;

BNodeInfo::BNodeInfo(BNode* node)
{
    SetTo(node);
}

BNodeInfo::~BNodeInfo() = default;

status_t BNodeInfo::SetTo(BNode* node)
{
    // A node that failed its own setup is dropped, so a null fNode stands for both cases.
    fNode = node && node->InitCheck() == B_OK ? node : nullptr;
    return InitCheck();
}

status_t BNodeInfo::InitCheck() const
{
    return fNode ? B_OK : B_NO_INIT;
}

status_t BNodeInfo::SetType(const char* type)
{
    if (!fNode || fNode->InitCheck() != B_OK)
        return B_NO_INIT;
    if (!type) {
        // Removing a type that was not set counts as success.
        status_t status = fNode->RemoveXattr(kTypeAttribute);
        return status == B_ENTRY_NOT_FOUND ? B_OK : status;
    }
    if (!BMimeType::IsValid(type))
        return B_BAD_VALUE;
    // The bare string, as the freedesktop convention has it.
    return fNode->SetXattr(kTypeAttribute, type, std::strlen(type));
}

status_t BNodeInfo::GetType(char* type) const
{
    if (!type)
        return B_BAD_VALUE;
    if (!fNode || fNode->InitCheck() != B_OK)
        return B_NO_INIT;
    char buffer[B_MIME_TYPE_LENGTH];
    // One byte is held back for the terminator, so at most 255 bytes fit; an overflow is reported
    // as bad data.
    ssize_t n = fNode->GetXattr(kTypeAttribute, buffer, sizeof(buffer) - 1);
    if (n < 0)
        return n == B_BUFFER_OVERFLOW ? B_BAD_DATA : static_cast<status_t>(n);
    buffer[n] = '\0';
    // Some writers end the value with a zero; either way a valid type is asked.
    if (!BMimeType::IsValid(buffer))
        return B_BAD_DATA;
    // Copied after the check, so a failure leaves the caller's buffer untouched.
    std::memcpy(type, buffer, static_cast<size_t>(n) + 1);
    return B_OK;
}
