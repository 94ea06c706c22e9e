// SPDX-License-Identifier: MIT
// A small byte string. Names of pictures are short, so strings up to 47 bytes
// live inside the object and a look-up key costs no allocation.
#pragma once

#include "platform/support/SupportDefs.h"

#include <cstring>

// Keeps a byte text behind one pointer, fData, with its length held separately, so the length and
// emptiness tests never scan the text. The ordering operators and the comparisons with a plain C
// string go through Compare, while equality of two strings takes a shorter way. The += forms all
// end in an Append overload. A short text sits in a buffer that is part of the object, so a move
// can't pass it on by handing over the pointer.
class BString {
public:
    BString();
    BString(const char* text);
    BString(const char* text, int32 maxLength);
    BString(const BString& other);
    BString(BString&& other) noexcept;
    ~BString();

    BString& operator=(const BString& other);
    BString& operator=(BString&& other) noexcept;
    BString& operator=(const char* text);

    const char* String() const { return fData; }
    int32 Length() const { return fLength; }
    bool IsEmpty() const { return fLength == 0; }

    BString& SetTo(const char* text);
    BString& SetTo(const char* text, int32 maxLength);
    BString& Append(const char* text);
    BString& Append(const char* text, int32 length);
    BString& Append(const BString& other) { return Append(other.fData, other.fLength); }
    BString& Append(char c, int32 count);
    BString& operator+=(const char* text) { return Append(text); }
    BString& operator+=(const BString& other) { return Append(other); }
    BString& operator+=(char c) { return Append(c, 1); }
    BString& Truncate(int32 newLength);
    // The attribute counts the hidden this as argument 1, so the format is argument 2 and the
    // values start at 3.
    BString& SetToFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Byte-wise comparison; a shorter prefix sorts first.
    int Compare(const BString& other) const;
    int Compare(const char* text) const;
    bool operator<(const BString& o) const { return Compare(o) < 0; }
    bool operator>(const BString& o) const { return Compare(o) > 0; }
    bool operator<=(const BString& o) const { return Compare(o) <= 0; }
    bool operator>=(const BString& o) const { return Compare(o) >= 0; }
    bool operator==(const BString& o) const
    {
        // The length test must come first: it keeps memcmp inside both texts.
        return fLength == o.fLength && std::memcmp(fData, o.fData, fLength) == 0;
    }
    bool operator!=(const BString& o) const { return !(*this == o); }
    bool operator==(const char* t) const { return Compare(t) == 0; }
    bool operator!=(const char* t) const { return Compare(t) != 0; }

    int32 FindFirst(const char* text) const;
    int32 FindLast(char c) const;

private:
    void Reserve(int32 length);

    static constexpr int32 kInline = 47;
    // Has no default initialiser, unlike the two counts, so each constructor must set it.
    char* fData;
    int32 fLength = 0;
    int32 fCapacity = kInline;
    // The extra byte leaves room for the terminating null: 47 + 1 = 48.
    char fInline[kInline + 1];
};
