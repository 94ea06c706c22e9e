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
#include <vector>

template <class T> class IdIndex {
public:
    // After `entry` was appended to the list.
    void Added(T* entry)
    {
        const uint32 id = entry->id;
        if (id >= kDense) {
            map.emplace(id, entry);
            return;
        }
        if (dense.size() <= id)
            dense.resize(size_t(id) + 1, nullptr);
        if (dense[id] == nullptr)
            dense[id] = entry;
    }

    // After `entry` was taken out of `list`.
    void Removed(T* entry, const List<T>& list)
    {
        const uint32 id = entry->id;
        if (Find(id) != entry)
            return;
        if (id < kDense)
            dense[id] = nullptr;
        else
            map.erase(id);
        // Only a damaged game holds one id twice; the next holder takes the entry.
        for (int32 i = 0; i < list.NumItems(); i++) {
            if (list[i]->id == id) {
                Added(list[i]);
                return;
            }
        }
    }

    T* Find(uint32 id) const
    {
        if (id < kDense)
            return id < dense.size() ? dense[id] : nullptr;
        auto found = map.find(id);
        return found != map.end() ? found->second : nullptr;
    }

    void Clear()
    {
        dense.clear();
        map.clear();
    }

private:
    // Ids are given in order from 1, so most are small: those index a plain
    // array, where a level's creatures lie together whatever the other
    // levels hold. Larger ones (a game of very many, or a hostile file) go
    // to the map, so a huge id costs no huge array.
    static constexpr uint32 kDense = 1u << 16;
    std::vector<T*> dense;
    std::unordered_map<uint32, T*> map;
};
