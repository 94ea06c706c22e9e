// SPDX-License-Identifier: MIT
// An index from id to the entry of a list that holds it.
//
// The game-wide sets keep their entries in a List, whose order the records
// and the turns follow; looking an id up there walks every creature or item of
// every level. The index answers the same as that walk would: the first entry
// in list order with the id. Its holder tells it of every change of the list.
#pragma once

#include "core/List.h"
#include "platform/support/SupportDefs.h"

#include <unordered_map>

template <class T> class IdIndex {
public:
    // After `entry` was appended to the list.
    void Added(T* entry) { map.emplace(entry->id, entry); }

    // After `entry` was taken out of `list`.
    void Removed(T* entry, const List<T>& list)
    {
        auto found = map.find(entry->id);
        if (found == map.end() || found->second != entry)
            return;
        map.erase(found);
        // Only a damaged game holds one id twice; the next holder takes the entry.
        for (int32 i = 0; i < list.NumItems(); i++) {
            if (list[i]->id == entry->id) {
                map.emplace(entry->id, list[i]);
                return;
            }
        }
    }

    T* Find(uint32 id) const
    {
        auto found = map.find(id);
        return found != map.end() ? found->second : nullptr;
    }

    void Clear() { map.clear(); }

private:
    std::unordered_map<uint32, T*> map;
};
