// SPDX-License-Identifier: MIT
#include "platform/support/String.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// A text string that lives in a buffer inside the object while it is short and moves to the heap
// when it outgrows it. fData points at whichever is in use, and comparing it with fInline tells
// whether there is memory to free. Text arrives through Append, which calls Reserve for room;
// fCapacity leaves out the terminator, which is kept at fData[fLength].
BString::BString() : fData(fInline)
{
    fInline[0] = '\0';
}

BString::BString(const char* text) : BString()
{
    SetTo(text);
}

BString::BString(const char* text, int32 maxLength) : BString()
{
    SetTo(text, maxLength);
}

BString::BString(const BString& other) : BString()
{
    Append(other.fData, other.fLength);
}

BString::BString(BString&& other) noexcept : BString()
{
    *this = static_cast<BString&&>(other);
}

BString::~BString()
{
    if (fData != fInline)
        free(fData);
}

// Clearing comes first, so assigning a string to itself has to be skipped or its text would be
// lost.
BString& BString::operator=(const BString& other)
{
    if (this != &other) {
        fLength = 0;
        fData[0] = '\0';
        Append(other.fData, other.fLength);
    }
    return *this;
}

BString& BString::operator=(BString&& other) noexcept
{
    if (this == &other)
        return *this;
    // A heap buffer is handed over and the source reset to empty. Inline text is part of the
    // source object and cannot be handed over, so it is copied and the source keeps it.
    if (other.fData != other.fInline) {
        if (fData != fInline)
            free(fData);
        fData = other.fData;
        fCapacity = other.fCapacity;
        fLength = other.fLength;
        other.fData = other.fInline;
        other.fCapacity = kInline;
        other.fLength = 0;
        other.fInline[0] = '\0';
    } else {
        *this = static_cast<const BString&>(other);
    }
    return *this;
}

BString& BString::operator=(const char* text)
{
    return SetTo(text);
}

BString& BString::SetTo(const char* text)
{
    fLength = 0;
    fData[0] = '\0';
    return text ? Append(text) : *this;
}

BString& BString::SetTo(const char* text, int32 maxLength)
{
    fLength = 0;
    fData[0] = '\0';
    if (!text || maxLength <= 0)
        return *this;
    // strnlen stops at maxLength, so the text needs no terminator within that range.
    return Append(text, int32(strnlen(text, size_t(maxLength))));
}

// Doubles until the request fits: from a capacity of 40, asking for 100 gives 160 and allocates
// 161 bytes. When malloc fails the old buffer stays, so callers must check fCapacity afterwards.
void BString::Reserve(int32 length)
{
    if (length <= fCapacity)
        return;
    int32 capacity = fCapacity;
    while (capacity < length)
        capacity *= 2;
    char* data = static_cast<char*>(malloc(size_t(capacity) + 1));
    if (!data)
        return;
    memcpy(data, fData, size_t(fLength) + 1);
    if (fData != fInline)
        free(fData);
    fData = data;
    fCapacity = capacity;
}

BString& BString::Append(const char* text)
{
    return text ? Append(text, int32(strlen(text))) : *this;
}

BString& BString::Append(const char* text, int32 length)
{
    if (!text || length <= 0)
        return *this;
    Reserve(fLength + length);
    // Without room nothing is added; the text is taken whole or not at all.
    if (fLength + length > fCapacity)
        return *this;
    memmove(fData + fLength, text, size_t(length));
    fLength += length;
    fData[fLength] = '\0';
    return *this;
}

BString& BString::Append(char c, int32 count)
{
    for (int32 i = 0; i < count; i++)
        Append(&c, 1);
    return *this;
}

BString& BString::Truncate(int32 newLength)
{
    if (newLength >= 0 && newLength < fLength) {
        fLength = newLength;
        fData[fLength] = '\0';
    }
    return *this;
}

BString& BString::SetToFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and the writing pass the
    // original.
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    fLength = 0;
    fData[0] = '\0';
    // An empty result or a formatting error leaves the string empty.
    if (n > 0) {
        Reserve(n);
        if (n <= fCapacity) {
            vsnprintf(fData, size_t(n) + 1, format, args);
            fLength = n;
        }
    }
    va_end(args);
    return *this;
}

int BString::Compare(const BString& other) const
{
    int32 n = fLength < other.fLength ? fLength : other.fLength;
    int c = memcmp(fData, other.fData, size_t(n));
    if (c != 0)
        return c;
    // With equal common bytes the shorter string sorts first, so "ab" against "abc" gives -1.
    return fLength < other.fLength ? -1 : (fLength > other.fLength ? 1 : 0);
}

int BString::Compare(const char* text) const
{
    return strcmp(fData, text ? text : "");
}

int32 BString::FindFirst(const char* text) const
{
    if (!text)
        return -1;
    // An empty search text is found at offset 0.
    const char* p = strstr(fData, text);
    return p ? int32(p - fData) : -1;
}

int32 BString::FindLast(char c) const
{
    for (int32 i = fLength - 1; i >= 0; i--)
        if (fData[i] == c)
            return i;
    return -1;
}
