// SPDX-License-Identifier: MIT
// Named values kept between runs as typed attributes of one settings file.
//
// Each call opens the file, moves one attribute and closes it again, so an
// object holds nothing but the file's name. The file lives in the user's
// settings folder; paths that do not fit are refused rather than cut.
//
// What the game keeps beyond that one entry (the panels' folder, the new-game
// dialog's last choices) lives in a text file of its own, DkTextSettings
// below, in $XDG_CONFIG_HOME/drekmor/.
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

// The project's own settings: $XDG_CONFIG_HOME/drekmor/drekmor.conf, a small
// text file a person can read, edit and copy (attributes do not survive a cp,
// a tar or a file system without them).
//
// Format: one "key = value" a line, spaces around the sign optional; a line
// whose first mark is '#' is a comment. A value is the rest of the line with
// its outer blanks trimmed, or a "quoted" value with \\, \", \n, \t, \r and \xHH
// escapes; the writer quotes a value only when it must. Lines that are no
// setting are reported on standard error, skipped, and kept as they stand,
// as are comments and keys this program does not know.
//
// The file is the user's and may be anything: a link, a FIFO, a folder or a
// huge file is not read and never replaced. It is written whole beside
// itself and renamed into place, so a failed write leaves the old one.
// When it does not exist yet, the settings of earlier versions (attributes
// of Drekmor.settings, drekmor/settings) are carried into it once.
// The main window's size on screen when the game last closed, "1200x900".
constexpr const char* kWindowSizeKey = "window_size";

class DkTextSettings {
public:
    DkTextSettings() = default;

    // The file's path; empty when the settings folder is unknown.
    std::string Path() const;
    // The values stored; empty when there is no file or it cannot be read
    // (said once on standard error).
    std::map<std::string, std::string> Values() const;
    // One value; false when it is not set.
    bool Get(const char* key, std::string* value) const;
    // Stores `values` (keys of letters, digits, '_', '.' and '-'), keeping
    // every other line of the file, and answers whether they are kept.
    bool Set(const std::map<std::string, std::string>& values) const;
};
