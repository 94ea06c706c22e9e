// SPDX-License-Identifier: MIT
// One entry of the picture cache: a file name and the picture decoded from it.
#pragma once

#include "platform/support/String.h"

#include <cstring>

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

    // Ordered by name, byte by byte, a shorter prefix first, as
    // BString::Compare orders them.
    bool operator<(const BitmapHolder& other) const { return Below(name, other.name); }
    bool operator<(const BString& key) const { return Below(name, key); }
    bool operator==(const BString& key) const
    {
        return name.Length() == key.Length() && Order(name, key) == 0;
    }

    // The full file name, suffix included; the sort key.
    BString name;
    // Owned; null only while the holder is being loaded.
    BBitmap* bitmap = nullptr;

private:
    // Names are short and share long prefixes ("gfx/..."): comparing eight
    // bytes at a time, inline, is several times faster here than memcmp.
    static int Order(const BString& a, const BString& b)
    {
        const char* p = a.String();
        const char* q = b.String();
        int32 n = a.Length() < b.Length() ? a.Length() : b.Length();
        int32 i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64 x, y;
            std::memcpy(&x, p + i, 8);
            std::memcpy(&y, q + i, 8);
            if (x != y) {
                x = __builtin_bswap64(x);
                y = __builtin_bswap64(y);
                return x < y ? -1 : 1;
            }
        }
        for (; i < n; i++)
            if (p[i] != q[i])
                return uint8(p[i]) < uint8(q[i]) ? -1 : 1;
        return a.Length() < b.Length() ? -1 : (a.Length() > b.Length() ? 1 : 0);
    }
    static bool Below(const BString& a, const BString& b) { return Order(a, b) < 0; }
};
