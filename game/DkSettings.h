// SPDX-License-Identifier: MIT
// Named values kept between runs as typed attributes of one settings file.
//
// Each call opens the file, moves one attribute and closes it again, so an
// object holds nothing but the file's name. The file lives in the user's
// settings folder; paths that do not fit are refused rather than cut.
//
// What the game keeps beyond that one entry (the new-game dialog's last
// choices) lives in a text file of its own, DkTextSettings below: one
// "key=value" line each, in $XDG_CONFIG_HOME/drekmor/.
#pragma once

#include "platform/interface/Rect.h"
#include "platform/support/SupportDefs.h"

#include <map>
#include <string>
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
    // GetString for a key that may not be there yet: a missing key is no
    // failure, so it answers false without the failure line.
    bool FindString(const char* key, char* buffer);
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

// The project's own settings: a small text file of "key=value" lines under
// $XDG_CONFIG_HOME/drekmor/. The file is the user's and may be anything: a
// link, a FIFO or a huge file is not read and never replaced, and lines this
// program does not know (comments, other keys) are kept when it writes.
class DkTextSettings {
public:
    // `name` is the file's name in the drekmor settings folder.
    explicit DkTextSettings(const char* name = "settings");

    // The file's path; empty when the settings folder is unknown.
    std::string Path() const;
    // The values stored; empty when there is no file or it cannot be read
    // (said once on standard error).
    std::map<std::string, std::string> Values() const;
    // Stores `values` (keys of letters, digits and '_'; values of one line),
    // keeping every other line of the file, and answers whether it was written.
    // The file is replaced whole, so a full disk leaves the old one.
    bool Set(const std::map<std::string, std::string>& values);

private:
    // The file's lines, or false when it exists and is no settings file.
    bool ReadLines(std::string* text, bool quiet) const;

    std::string fName;
};
