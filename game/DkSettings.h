// SPDX-License-Identifier: MIT
// Named values kept between runs as typed attributes of one settings file.
//
// Each call opens the file, moves one attribute and closes it again, so an
// object holds nothing but the file's name. The file lives in the user's
// settings folder; paths that do not fit are refused rather than cut.
#pragma once

#include "platform/interface/Rect.h"
#include "platform/support/SupportDefs.h"

#include <sys/types.h>

class BNode;

class DkSettings {
public:
    // Creates the file when it is missing.
    explicit DkSettings(const char* name);

    // Answers whether a node was opened; the caller deletes it.
    bool OpenNode(BNode** node);

    // buffer must hold 512 bytes; the string read always ends in a zero.
    bool GetString(const char* key, char* buffer);
    bool SetString(const char* key, const char* value);
    bool GetInt(const char* key, int* value);
    bool SetInt(const char* key, int value);
    bool GetUInt32(const char* key, uint32* value);
    bool SetUInt32(const char* key, uint32 value);
    bool GetBRect(const char* key, BRect* value);
    bool SetBRect(const char* key, const BRect* value);

private:
    // The file's full path; false when the folder is unknown or it does not fit.
    bool FullPath(char* path);
    // False when the node cannot be opened; *moved is the transfer's result.
    bool Read(const char* key, type_code type, void* buffer, size_t size, ssize_t* moved);
    bool Write(const char* key, type_code type, const void* buffer, size_t size, ssize_t* moved);

    char fName[512];
};
