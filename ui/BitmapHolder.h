// One entry of the picture cache: a file name and the picture decoded from it.
#pragma once

#include "platform/support/String.h"

class BBitmap;

class BitmapHolder {
public:
    BitmapHolder() = default;
    ~BitmapHolder();
    BitmapHolder(const BitmapHolder&) = delete;
    BitmapHolder& operator=(const BitmapHolder&) = delete;

    // Decodes the file `name` into `bitmap` and prints the outcome on standard
    // output: 0 on success, -1 on failure.
    int Load();

    // Ordered by name, byte by byte, a shorter prefix first.
    bool operator<(const BitmapHolder& other) const { return name.Compare(other.name) < 0; }
    bool operator<(const BString& key) const { return name.Compare(key) < 0; }
    bool operator==(const BString& key) const { return name == key; }

    // The full file name, suffix included; the sort key.
    BString name;
    // Owned; null only while the holder is being loaded.
    BBitmap* bitmap = nullptr;
};
