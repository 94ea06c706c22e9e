// SPDX-License-Identifier: MIT
// The settings file: one typed attribute per value.
#include "game/DkSettings.h"

#include "core/GameMessage.h"
#include "platform/storage/File.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Node.h"
#include "platform/storage/Path.h"

#include <cstdio>
#include <cstring>

namespace {

// Keeps strings, integers and rectangles as attributes of one file in the user's settings folder.
// The getters and setters go through Read or Write, which open the node with OpenNode, move one
// attribute and close it again; nothing is cached between calls. Read and Write answer only
// whether the node opened, so their callers judge the byte count in *moved themselves. This limit
// serves twice: it bounds the file's path, and it is the size GetString and FindString assume for
// the caller's buffer.
constexpr size_t kPathSize = 512;

} // namespace

DkSettings::DkSettings(const char* name)
{
    // fName has no initialiser, and an empty name is how FullPath knows a refused one.
    fName[0] = '\0';
    // A name that does not fit is no name: every call then fails cleanly.
    if (name != nullptr && strlen(name) < sizeof(fName))
        strcpy(fName, name);
    // The file is opened only to create it and closes at once; whether that worked shows at the
    // next OpenNode.
    char path[kPathSize];
    if (FullPath(path))
        BFile file(path, B_READ_WRITE | B_CREATE_FILE);
}

bool DkSettings::FullPath(char* path)
{
    if (fName[0] == '\0')
        return false;
    BPath folder;
    if (find_directory(B_USER_SETTINGS_DIRECTORY, &folder, true) != B_OK
        || folder.Path() == nullptr)
        return false;
    int n = snprintf(path, kPathSize, "%s/%s", folder.Path(), fName);
    // snprintf answers the length the whole path needs, even when it wrote less: 511 fits with its
    // zero, 512 was cut and is refused.
    return n > 0 && (size_t)n < kPathSize;
}

bool DkSettings::OpenNode(BNode** node)
{
    *node = nullptr;
    char path[kPathSize];
    if (FullPath(path)) {
        *node = new BNode(path);
        // The object exists even when the path could not be opened; only InitCheck tells. A failed
        // node is deleted here, so a caller has one to delete only after true.
        if ((*node)->InitCheck() != B_OK) {
            delete *node;
            *node = nullptr;
        }
    }
    if (*node == nullptr)
        printf("DkSettings: Node create fail\n");
    return *node != nullptr;
}

bool DkSettings::Read(const char* key, type_code type, void* buffer, size_t size, ssize_t* moved)
{
    BNode* node = nullptr;
    // *moved is left alone here, which is why the callers start it at 0.
    if (!OpenNode(&node))
        return false;
    *moved = node->ReadAttr(key, type, 0, buffer, size);
    delete node;
    return true;
}

bool DkSettings::Write(
    const char* key, type_code type, const void* buffer, size_t size, ssize_t* moved)
{
    BNode* node = nullptr;
    if (!OpenNode(&node))
        return false;
    *moved = node->WriteAttr(key, type, 0, buffer, size);
    delete node;
    return true;
}

// Each operation answers false when its transfer fails; only a missing node
// keeps quiet beyond its own line.
bool DkSettings::GetString(const char* key, char* buffer)
{
    ssize_t n = 0;
    if (!Read(key, STRING_TYPE_CODE, buffer, kPathSize, &n))
        return false;
    // Zero is a failure too: SetString stores the closing zero, so even an empty string reads back
    // as 1 byte.
    if (n <= 0) {
        printf("DkSettings: GetString(%s) fail\n", key);
        return false;
    }
    // A stored string that lost its zero still ends inside the buffer.
    buffer[(size_t)n < kPathSize ? n : kPathSize - 1] = '\0';
    return true;
}

bool DkSettings::FindString(const char* key, char* buffer)
{
    ssize_t n = 0;
    if (!Read(key, STRING_TYPE_CODE, buffer, kPathSize, &n) || n <= 0)
        return false;
    // With n = 9 the zero goes to index 9; with n = 512 it replaces the last byte, index 511.
    buffer[(size_t)n < kPathSize ? n : kPathSize - 1] = '\0';
    return true;
}

bool DkSettings::SetString(const char* key, const char* value)
{
    size_t size = strlen(value) + 1;
    ssize_t n = 0;
    if (!Write(key, STRING_TYPE_CODE, value, size, &n))
        return false;
    if (n != (ssize_t)size) {
        printf("DkSettings: SetString(%s,%s) fail\n", key, value);
        return false;
    }
    return true;
}

bool DkSettings::GetInt(const char* key, int* value)
{
    // Read through an int32, the four bytes SetInt writes. *value is set only on success, so a
    // default put there beforehand survives a failure.
    int32 v = 0;
    ssize_t n = 0;
    if (!Read(key, 0, &v, 4, &n))
        return false;
    if (n <= 0) {
        printf("DkSettings: GetInt(%s) fail\n", key);
        return false;
    }
    *value = v;
    return true;
}

bool DkSettings::SetInt(const char* key, int value)
{
    int32 v = value;
    ssize_t n = 0;
    if (!Write(key, 0, &v, 4, &n))
        return false;
    if (n != 4) {
        printf("DkSettings: SetInt(%s,%d) fail\n", key, value);
        return false;
    }
    return true;
}

bool DkSettings::GetUInt32(const char* key, uint32* value)
{
    uint32 v = 0;
    ssize_t n = 0;
    if (!Read(key, 0, &v, 4, &n))
        return false;
    if (n != 4) {
        printf("DkSettings: GetUInt32('%s') fail\n", key);
        return false;
    }
    *value = v;
    return true;
}

bool DkSettings::SetUInt32(const char* key, uint32 value)
{
    ssize_t n = 0;
    if (!Write(key, 0, &value, 4, &n))
        return false;
    if (n != 4) {
        printf("DkSettings: SetUInt32(%s) fail\n", key);
        return false;
    }
    return true;
}

bool DkSettings::GetBRect(const char* key, BRect* value)
{
    float v[4];
    ssize_t n = 0;
    if (!Read(key, 0, v, sizeof(v), &n))
        return false;
    // v has no initial values, so anything short of its 16 bytes is refused and *value stays as it
    // was.
    if (n != (ssize_t)sizeof(v)) {
        printf("DkSettings: GetBRect('%s') fail\n", key);
        return false;
    }
    value->Set(v[0], v[1], v[2], v[3]);
    return true;
}

bool DkSettings::SetBRect(const char* key, const BRect* value)
{
    // The order left, top, right, bottom is the stored layout, and GetBRect hands the floats to
    // Set in the same order; change both together.
    float v[4] = {value->left, value->top, value->right, value->bottom};
    ssize_t n = 0;
    if (!Write(key, 0, v, sizeof(v), &n))
        return false;
    if (n != (ssize_t)sizeof(v)) {
        printf("DkSettings: SetBRect(%s) fail\n", key);
        return false;
    }
    return true;
}
