// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "core/List.h"

namespace {

// Counts its own destructions.
struct Counted {
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() { ++*deaths; }
    // Points at the test's own counter, which must outlive every Counted made with it.
    int* deaths;
};

TEST(List, NewList)
{
    List<int> list;
    int a = 1;
    EXPECT_EQ(list.NumItems(), 0);
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ(list[0], nullptr);
    EXPECT_EQ(list[-1], nullptr);
    EXPECT_FALSE(list.Contains(&a));
    EXPECT_FALSE(list.owns_items);
}

TEST(List, GrowsByDoublingInOrder)
{
    List<int> list;
    int v[9];
    const int capacities[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; i++) {
        // Adding answers the pointer just added, which the ownership test uses to keep hold of new
        // items. The fifth and the ninth item find the list full and double it, 4 to 8 to 16.
        EXPECT_EQ(list += &v[i], &v[i]);
        EXPECT_EQ(list.Capacity(), capacities[i]) << i;
    }
    EXPECT_EQ(list.NumItems(), 9);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(list[i], &v[i]);
    EXPECT_EQ(list[9], nullptr);
}

TEST(List, RemoveFirstOccurrence)
{
    List<int> list;
    int a, b, c, missing;
    list += &a;
    list += &b;
    list += &a;
    list += &c;
    // &a is in the list twice; the first entry goes and the rest move down, leaving b, a, c.
    list -= &a;
    ASSERT_EQ(list.NumItems(), 3);
    EXPECT_EQ(list[0], &b);
    EXPECT_EQ(list[1], &a);
    EXPECT_EQ(list[2], &c);
    list -= &missing;
    EXPECT_EQ(list.NumItems(), 3);
    EXPECT_TRUE(list.Contains(&a));
    EXPECT_FALSE(list.Contains(&missing));
}

TEST(List, Ownership)
{
    int deaths = 0;
    std::vector<Counted*> kept;
    {
        List<Counted> list;
        for (int i = 0; i < 5; i++)
            kept.push_back(list += new Counted(&deaths));
        // Five items had grown the list past 4. Clear(false) forgets them without destroying them
        // and goes back to the first capacity.
        list.Clear(false);
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(list.Capacity(), 4);
        EXPECT_EQ(list.NumItems(), 0);
        list.owns_items = true; // nothing left to destroy
    }
    EXPECT_EQ(deaths, 0);
    for (Counted* c : kept)
        delete c;
    // These pointers were just deleted; leaving them in would delete them again in the next
    // block's loop.
    kept.clear();
    deaths = 0;

    {
        List<Counted> list;
        for (int i = 0; i < 5; i++)
            kept.push_back(list += new Counted(&deaths));
    }
    EXPECT_EQ(deaths, 0) << "a list that does not own its items leaves them alive";
    for (Counted* c : kept)
        delete c;
    deaths = 0;

    {
        List<Counted> list;
        for (int i = 0; i < 6; i++)
            list += new Counted(&deaths);
        // The argument decides here, not owns_items, which is still false: all six items are
        // destroyed.
        list.Clear(true);
        EXPECT_EQ(deaths, 6);
        EXPECT_EQ(list.Capacity(), 4);
        list += new Counted(&deaths);
        // Setting ownership after the item was added still counts, as the destructor reads it at
        // the end of the block: 6 + 1 = 7 deaths.
        list.owns_items = true;
    }
    EXPECT_EQ(deaths, 7);
}

} // namespace
