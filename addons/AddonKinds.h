// SPDX-License-Identifier: MIT
// What a plug-in's kinds share: the descriptor of a kind made by one class,
// the placement rules of its ShouldPlace, and the table a builder's infos
// point at.
//
// Most kinds differ only in the class they make, their type name and where
// they may be placed, so one template describes them all. A builder holds its
// kinds by value, in the order they register, then the null-ended table of
// pointers to them; KindTable makes both from one list of kind types, so a
// kind is added to a builder by naming it once.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <utility>

// Whether a kind has its own placement rule; a specialisation rather than a
// comparison with null, which GCC will not fold with UBSan on.
template <bool (*Place)(int)> inline constexpr bool has_place_rule = true;
template <> inline constexpr bool has_place_rule<nullptr> = false;

// A kind of the base Info (CreatureInfo or ObjectInfo) made by the class T.
// Create stamps the new one with the kind's name; Place, when given, answers
// ShouldPlace in place of the base. Name must outlive the plug-in's kinds (a
// constant of the plug-in).
template <class Info, class T, const char* Name, bool (*Place)(int) = nullptr>
class KindInfo : public Info {
public:
    KindInfo() { this->name = Name; }

    decltype(std::declval<Info&>().Create()) Create() override
    {
        T* made = new T();
        made->kind = this->name;
        return made;
    }

    bool ShouldPlace(int level) override
    {
        if constexpr (has_place_rule<Place>)
            return Place(level);
        return Info::ShouldPlace(level);
    }
};

// Placement rules; the level being populated plays no part in these.
inline bool place_always(int)
{
    return true;
}
inline bool place_never(int)
{
    return false;
}
// One attempt in n: a roll below n is 0. Population asks every registered
// kind about equally often, some 150 to 220 times per level with the shipped
// kinds (drekmor --check-plugin prints the figures with a plug-in's kinds
// among them): one in N per level is about place_one_in<150 * N>.
template <int N> bool place_one_in(int)
{
    return random() % N == 0;
}

namespace kind_table {

template <std::size_t I, class Kind> struct Slot {
    Kind kind;
};

template <class Info, class Indices, class... Kinds> class Table;

template <class Info, std::size_t... I, class... Kinds>
class Table<Info, std::index_sequence<I...>, Kinds...> : Slot<I, Kinds>... {
public:
    Table() : table {&static_cast<Slot<I, Kinds>&>(*this).kind..., nullptr} {}
    // The table points into this object: a copy would point into the original.
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    Info* table[sizeof...(Kinds) + 1];
};

} // namespace kind_table

// Kinds of the base Info (CreatureInfo or ObjectInfo), in registration order.
template <class Info, class... Kinds>
class KindTable : public kind_table::Table<Info, std::index_sequence_for<Kinds...>, Kinds...> {
};
