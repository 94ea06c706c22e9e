// SPDX-License-Identifier: MIT
// The program's own sorted array of pointers.
//
// Entries are kept in ascending order of T's operator< and found by a key K
// through T's operator<(K) and operator==(K). The array starts with room for 4
// and doubles when full. The list never owns its entries: RemoveAll and the
// destructor free only the array, so whoever added an entry deletes it.
//
// Search is a lower-bound binary search (so among equal entries the first is
// found); insertion scans linearly for the place, which is cheap at the sizes
// the picture cache reaches and keeps an item equal to others before them.
#pragma once

#include "platform/support/SupportDefs.h"

#include <cstring>

template <class T, class K> class SortedList {
public:
    SortedList() : count(0), capacity(4), items(new T*[4]()) {}
    ~SortedList() { delete[] items; }
    SortedList(const SortedList&) = delete;
    SortedList& operator=(const SortedList&) = delete;

    // The first entry equal to key, or null. An empty list compares nothing.
    T* FindItem(const K& key) const
    {
        if (count == 0)
            return nullptr;
        int32 lo = 0;
        int32 hi = count - 1;
        while (lo != hi) {
            int32 mid = (lo + hi) / 2;
            if (*items[mid] < key)
                lo = mid + 1;
            else
                hi = mid;
        }
        return *items[lo] == key ? items[lo] : nullptr;
    }

    void AddItem(const T* item)
    {
        if (count >= capacity) {
            int32 grown = capacity * 2;
            T** larger = new T*[grown]();
            std::memcpy(larger, items, sizeof(T*) * size_t(count));
            delete[] items;
            items = larger;
            capacity = grown;
        }
        int32 at = 0;
        while (at < count && *items[at] < *item)
            at++;
        std::memmove(items + at + 1, items + at, sizeof(T*) * size_t(count - at));
        items[at] = const_cast<T*>(item);
        count++;
        serial++;
    }

    int NumItems() const { return count; }
    // Valid for 0 <= index < NumItems(); not checked.
    T* ItemAt(long index) const { return items[index]; }
    // Forgets every entry and keeps the array and its capacity.
    void RemoveAll()
    {
        count = 0;
        serial++;
    }

    int32 Capacity() const { return capacity; }
    // Grows with every change of the entries: what was found stays found
    // while it is the same.
    uint32 Serial() const { return serial; }

private:
    int32 count;
    int32 capacity;
    T** items;
    uint32 serial = 0;
};
