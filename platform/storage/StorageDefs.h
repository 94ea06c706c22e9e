// SPDX-License-Identifier: MIT
// Limits and open modes of the storage kit.
#pragma once

#include "platform/support/SupportDefs.h"

#include <fcntl.h>

constexpr int32 B_FILE_NAME_LENGTH = 256;
constexpr int32 B_PATH_NAME_LENGTH = 1024;
constexpr int32 B_ATTR_NAME_LENGTH = 256;
constexpr int32 B_MIME_TYPE_LENGTH = 256;

// Open modes of BFile (combine one access mode with the flags).
enum : uint32 {
    B_READ_ONLY = 0x0000,
    B_WRITE_ONLY = 0x0001,
    B_READ_WRITE = 0x0002,
    B_FAIL_IF_EXISTS = 0x0100,
    B_CREATE_FILE = 0x0200,
    B_ERASE_FILE = 0x0400,
    B_OPEN_AT_END = 0x0800,
};

// Node kinds for BDirectory::Contains.
enum node_flavor : int32 {
    B_FILE_NODE = 0x01,
    B_SYMLINK_NODE = 0x02,
    B_DIRECTORY_NODE = 0x04,
    B_ANY_NODE = 0x07,
};
