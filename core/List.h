// SPDX-License-Identifier: MIT
// An ordered list of pointers that may own its items.
//
// Items stay in the order they were added; the array grows from 4 by doubling.
// Out-of-range indexes read as null, which is how callers end a walk. The list
// never holds null entries, so destroying items stops at the first null.
#pragma once

#include "platform/support/SupportDefs.h"

template <class T> class List {
public:
    List() : items(new T*[4]()), count(0), capacity(4), owns_items(false) {}
    ~List()
    {
        if (owns_items)
            DestroyItems();
        delete[] items;
    }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    T* operator+=(T* item)
    {
        if (count == capacity)
            Grow();
        items[count++] = item;
        return item;
    }

    void operator-=(T* item)
    {
        for (int32 i = 0; i < count; i++) {
            if (items[i] == item) {
                for (int32 j = i; j < count - 1; j++)
                    items[j] = items[j + 1];
                count--;
                items[count] = nullptr;
                return;
            }
        }
    }

    T* operator[](long index) const
    {
        if (index < 0 || index >= count)
            return nullptr;
        return items[index];
    }

    bool Contains(T* item) const
    {
        for (int32 i = 0; i < count; i++)
            if (items[i] == item)
                return true;
        return false;
    }

    int32 NumItems() const { return count; }
    int32 Capacity() const { return capacity; }

    void Clear(bool destroy)
    {
        if (destroy)
            DestroyItems();
        delete[] items;
        items = new T*[4]();
        count = 0;
        capacity = 4;
    }

private:
    void Grow()
    {
        int32 grown = capacity * 2;
        T** bigger = new T*[grown]();
        for (int32 i = 0; i < count; i++)
            bigger[i] = items[i];
        delete[] items;
        items = bigger;
        capacity = grown;
    }

    void DestroyItems()
    {
        for (int32 i = 0; i < count; i++) {
            T* item = items[i];
            if (!item)
                break;
            items[i] = nullptr;
            delete item;
        }
    }

    T** items;
    int32 count;
    int32 capacity;

public:
    // Written directly by the holder, as the lists' owners expect.
    bool owns_items;
};

// The plug-in registries keep image ids in the pointer slots themselves; such a
// list is never destroyed item by item.
template <> inline void List<long>::DestroyItems()
{
}
