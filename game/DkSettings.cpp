// SPDX-License-Identifier: MIT
// The settings file: one typed attribute per value.
#include "game/DkSettings.h"

#include "core/GameMessage.h"
#include "platform/storage/File.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Node.h"
#include "platform/storage/Path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kPathSize = 512;

// A settings file is a few lines; anything bigger is not one.
constexpr off_t kTextSettingsLimit = 64 * 1024;

bool plain_key(const std::string& key)
{
    if (key.empty())
        return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_'))
            return false;
    return true;
}

// A value stays on its line: line breaks and other control characters go.
std::string one_line(const std::string& value)
{
    std::string line;
    for (char c : value)
        if ((unsigned char)c >= 0x20 && c != 0x7F)
            line += c;
    return line;
}

bool write_all(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

DkSettings::DkSettings(const char* name)
{
    fName[0] = '\0';
    // A name that does not fit is no name: every call then fails cleanly.
    if (name != nullptr && strlen(name) < sizeof(fName))
        strcpy(fName, name);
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
    return n > 0 && (size_t)n < kPathSize;
}

bool DkSettings::OpenNode(BNode** node)
{
    *node = nullptr;
    char path[kPathSize];
    if (FullPath(path)) {
        *node = new BNode(path);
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
    if (n != (ssize_t)sizeof(v)) {
        printf("DkSettings: GetBRect('%s') fail\n", key);
        return false;
    }
    value->Set(v[0], v[1], v[2], v[3]);
    return true;
}

bool DkSettings::SetBRect(const char* key, const BRect* value)
{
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

DkTextSettings::DkTextSettings(const char* name) : fName(name != nullptr ? name : "")
{
}

std::string DkTextSettings::Path() const
{
    BPath folder;
    if (fName.empty() || fName.find('/') != std::string::npos
        || find_directory(B_USER_SETTINGS_DIRECTORY, &folder, true) != B_OK
        || folder.Path() == nullptr)
        return std::string();
    return std::string(folder.Path()) + "/drekmor/" + fName;
}

bool DkTextSettings::ReadLines(std::string* text, bool quiet) const
{
    text->clear();
    const std::string path = Path();
    if (path.empty())
        return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    const char* problem = nullptr;
    if (!S_ISREG(st.st_mode))
        problem = "it is not a plain file";
    else if (st.st_size > kTextSettingsLimit)
        problem = "it is too big for a settings file";
    int fd = -1;
    if (problem == nullptr) {
        // Not blocking, and not through a link put there since the look.
        fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
            || st.st_size > kTextSettingsLimit)
            problem = "it cannot be read";
    }
    if (problem == nullptr) {
        char buffer[4096];
        for (;;) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                problem = "it cannot be read";
            if (n <= 0)
                break;
            text->append(buffer, size_t(n));
            if (text->size() > size_t(kTextSettingsLimit)) {
                problem = "it is too big for a settings file";
                break;
            }
        }
    }
    if (fd >= 0)
        close(fd);
    if (problem != nullptr) {
        text->clear();
        if (!quiet)
            fprintf(stderr, "Drekmor: settings %s ignored: %s\n", path.c_str(), problem);
        return false;
    }
    return true;
}

std::map<std::string, std::string> DkTextSettings::Values() const
{
    std::map<std::string, std::string> values;
    std::string text;
    ReadLines(&text, false);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t equals = line.find('=');
        if (equals == std::string::npos || line[0] == '#')
            continue;
        const std::string key = line.substr(0, equals);
        if (plain_key(key))
            values[key] = one_line(line.substr(equals + 1));
    }
    return values;
}

bool DkTextSettings::Set(const std::map<std::string, std::string>& values)
{
    const std::string path = Path();
    if (path.empty()) {
        fprintf(stderr, "Drekmor: no settings folder, the settings are not kept\n");
        return false;
    }
    for (const auto& [key, value] : values)
        if (!plain_key(key))
            return false;
    std::string old;
    // A file that is no settings file is the user's: it is left as it is.
    if (!ReadLines(&old, false))
        return false;

    // Every line kept but the ones replaced; new keys at the end.
    std::string text;
    std::map<std::string, std::string> pending = values;
    size_t start = 0;
    while (start < old.size()) {
        size_t end = old.find('\n', start);
        if (end == std::string::npos)
            end = old.size();
        const std::string line = old.substr(start, end - start);
        start = end + 1;
        const size_t equals = line.find('=');
        const std::string key
            = equals == std::string::npos ? std::string() : line.substr(0, equals);
        if (line.empty() || line[0] == '#' || !values.count(key)) {
            text += line + "\n";
            continue;
        }
        // A key written twice by hand keeps only its first place.
        auto it = pending.find(key);
        if (it != pending.end()) {
            text += key + "=" + one_line(it->second) + "\n";
            pending.erase(it);
        }
    }
    for (const auto& [key, value] : pending)
        text += key + "=" + one_line(value) + "\n";

    const std::string folder = path.substr(0, path.rfind('/'));
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        fprintf(
            stderr, "Drekmor: cannot make the folder %s: %s\n", folder.c_str(), strerror(errno));
        return false;
    }
    // Written aside and put in place whole: a failed write leaves the old file.
    const std::string part = path + ".part";
    unlink(part.c_str());
    errno = 0;
    int error = 0;
    int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
    } else {
        if (!write_all(fd, text) || fsync(fd) != 0)
            error = errno != 0 ? errno : EIO;
        if (close(fd) != 0 && error == 0)
            error = errno;
    }
    if (error == 0 && rename(part.c_str(), path.c_str()) != 0)
        error = errno;
    const bool ok = error == 0;
    if (!ok) {
        fprintf(
            stderr, "Drekmor: cannot write the settings %s: %s\n", path.c_str(), strerror(error));
        unlink(part.c_str());
    }
    return ok;
}
