// SPDX-License-Identifier: MIT
// BMimeType: a file type and its registration in the freedesktop shared-MIME
// database.
//
// The setters only record; Install() writes the registration: a package file
// $XDG_DATA_HOME/mime/packages/<type with '/' as '-'>.xml (default
// ~/.local/share) holding the type, its descriptions, its name patterns and
// its magic bytes. The
// file is written only where it is missing, so a registration already there
// (ours from an earlier run, or the user's own) is left alone. Then
// update-mime-database is run on that database, without a shell and without
// waiting, if it is installed. Nothing of this is ever fatal: every step
// answers a status and leaves the program as it was.
#pragma once

#include "platform/storage/StorageDefs.h"
#include "platform/support/SupportDefs.h"

#include <string>
#include <vector>

class BMimeType {
public:
    BMimeType();
    explicit BMimeType(const char* type);
    ~BMimeType();

    // B_BAD_VALUE for a string that is not "media/subtype" of the usual
    // characters (letters, digits, ".+-_").
    status_t SetTo(const char* type);
    void Unset();
    status_t InitCheck() const { return fStatus; }
    const char* Type() const { return fType.c_str(); }
    static bool IsValid(const char* type);

    status_t SetShortDescription(const char* description);
    status_t SetLongDescription(const char* description);
    status_t GetShortDescription(char* description) const; // B_MIME_TYPE_LENGTH bytes
    status_t GetLongDescription(char* description) const; // B_MIME_TYPE_LENGTH bytes
    // Files whose bytes at `offset` are `bytes` are of this type.
    status_t AddMagic(const void* bytes, size_t length, int32 offset = 0, int32 priority = 50);
    // The same, comparing only the bits set in `mask` (as long as `bytes`),
    // so a range of bytes matches ("0" to "9" under 0xF0 is 0x30 to 0x3F).
    status_t AddMagic(
        const void* bytes, const void* mask, size_t length, int32 offset = 0, int32 priority = 50);
    // The icon theme's name for the type's files; without one desktops derive
    // a name from the type.
    status_t SetIconName(const char* name);

    // Files whose names match `pattern` ("*.dks") are of this type.
    status_t AddGlob(const char* pattern);

    // Writes the package file if it is missing (see above). B_OK also when it
    // was there already.
    status_t Install();
    // Whether the package file exists.
    bool IsInstalled() const;
    // Whether any shared-MIME database the desktop reads already has the
    // type: $XDG_DATA_HOME, then each of $XDG_DATA_DIRS (default
    // /usr/local/share:/usr/share), by our package file or by the type's
    // line in the database's list of types.
    bool IsKnown() const;
    // The package file's path for this type.
    std::string PackagePath() const;
    // The package file's contents as Install() would write them.
    std::string PackageXml() const;

private:
    struct Magic {
        std::string bytes;
        std::string mask; // empty: every bit counts
        int32 offset;
        int32 priority;
    };

    std::string fType;
    std::string fShort;
    std::string fLong;
    std::string fIcon;
    std::vector<Magic> fMagic;
    std::vector<std::string> fGlobs;
    status_t fStatus = B_NO_INIT;
};
