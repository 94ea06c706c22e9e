// SPDX-License-Identifier: MIT
// The sorted list under the cache: lower-bound search, linear insertion,
// growth from 4 by doubling, and no ownership of its entries.
#include "ui/BitmapHolder.h"
#include "ui/SortedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using List = SortedList<BitmapHolder, BString>;

// Tests SortedList directly, with no picture files or cache: entries are added by name, then
// order, capacity and search results are compared. The list holds bare pointers, so Holders owns
// the entries and is declared first in each test, to outlive the list. A pointer from make stays
// valid while the vector grows, because growth moves the unique_ptrs and not the entries.
struct Holders {
    std::vector<std::unique_ptr<BitmapHolder>> owned;
    BitmapHolder* make(const char* name)
    {
        owned.push_back(std::make_unique<BitmapHolder>());
        owned.back()->name = name;
        return owned.back().get();
    }
};

std::vector<std::string> names_of(const List& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.NumItems(); i++)
        out.push_back(list.ItemAt(i)->name.String());
    return out;
}

TEST(SortedList, EmptyListMissesEverything)
{
    List list;
    EXPECT_EQ(list.NumItems(), 0);
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ(list.FindItem(BString("")), nullptr);
    EXPECT_EQ(list.FindItem(BString("gfx/a")), nullptr);
}

TEST(SortedList, FifthItemGrowsToEightAndOrderHolds)
{
    Holders h;
    List list;
    const char* in[] = {"gfx/m", "gfx/c", "gfx/x", "gfx/a"};
    for (const char* n : in)
        list.AddItem(h.make(n));
    // Four entries fill the first block exactly; growth waits for the entry that no longer fits.
    EXPECT_EQ(list.Capacity(), 4);
    list.AddItem(h.make("gfx/d"));
    EXPECT_EQ(list.Capacity(), 8);
    EXPECT_EQ(
        names_of(list), (std::vector<std::string> {"gfx/a", "gfx/c", "gfx/d", "gfx/m", "gfx/x"}));
    // Five entries and four more make nine, one too many for 8, so the capacity doubles again.
    for (int i = 0; i < 4; i++)
        list.AddItem(h.make(("gfx/z" + std::to_string(i)).c_str()));
    EXPECT_EQ(list.Capacity(), 16);
}

// Byte order, with a shorter prefix first and capitals before small letters.
TEST(SortedList, KeepsByteOrderAndFindsEveryEntry)
{
    Holders h;
    List list;
    std::vector<std::string> names = {"gfx/door_open", "gfx/door", "gfx/Door_open",
        "gfx/door_open.shadow", "add-ons/gfx/orc/orc.left", "gfx/blackness", "a", "", "gfx/door_o"};
    // A fixed seed repeats the same insertion orders, so a failing round can be run again.
    std::mt19937 rng(7);
    for (int round = 0; round < 20; round++) {
        std::shuffle(names.begin(), names.end(), rng);
        List fresh;
        for (const std::string& n : names)
            fresh.AddItem(h.make(n.c_str()));
        std::vector<std::string> sorted = names;
        // std::string compares bytes as unsigned values, which gives an expected order that does
        // not depend on the list's own comparison.
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(names_of(fresh), sorted);
        for (const std::string& n : names) {
            BitmapHolder* found = fresh.FindItem(BString(n.c_str()));
            ASSERT_NE(found, nullptr) << n;
            EXPECT_EQ(n, found->name.String());
        }
        // Three kinds of miss: a prefix of a stored name, a name after the last entry, where the
        // search position is past the end and holds nothing to compare, and a name that differs
        // only in case.
        EXPECT_EQ(fresh.FindItem(BString("gfx/door_open.shado")), nullptr);
        EXPECT_EQ(fresh.FindItem(BString("zzz")), nullptr);
        EXPECT_EQ(fresh.FindItem(BString("GFX/door")), nullptr);
    }
}

// An item equal to entries already present goes before them, and the search
// finds the first of equal entries.
TEST(SortedList, EqualItemsInsertFirstAndAreFoundFirst)
{
    Holders h;
    List list;
    list.AddItem(h.make("b"));
    BitmapHolder* older = h.make("k");
    list.AddItem(older);
    list.AddItem(h.make("z"));
    BitmapHolder* newer = h.make("k");
    // The lower bound for "k" is index 1, where the older entry stands, so the newer one goes in
    // there and moves the older to 2.
    list.AddItem(newer);
    ASSERT_EQ(list.NumItems(), 4);
    EXPECT_EQ(list.ItemAt(1), newer);
    EXPECT_EQ(list.ItemAt(2), older);
    EXPECT_EQ(list.FindItem(BString("k")), newer);
}

TEST(SortedList, RemoveAllKeepsCapacityAndDeletesNothing)
{
    Holders h;
    {
        // The inner scope destroys the list before the last check, while the holders live on.
        List list;
        for (int i = 0; i < 6; i++)
            list.AddItem(h.make(std::to_string(i).c_str()));
        list.RemoveAll();
        EXPECT_EQ(list.NumItems(), 0);
        EXPECT_EQ(list.Capacity(), 8);
        EXPECT_EQ(list.FindItem(BString("3")), nullptr);
    }
    // The list is gone; its entries still belong to their owner.
    EXPECT_EQ(std::string(h.owned[5]->name.String()), "5");
}

} // namespace
