#include "Runtime/Handles/SlotTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using handles::SlotTable;

TEST(SlotTable, ARemovedObjectsIdGoesStaleAndItsSlotIsReusedUnderANewId)
{
    SlotTable<std::string> table;
    const uint32_t a = table.Add("a");
    const uint32_t b = table.Add("b");
    ASSERT_NE(0U, a);
    ASSERT_NE(a, b);
    EXPECT_EQ("b", *table.Get(b));

    EXPECT_TRUE(table.Remove(a));
    EXPECT_EQ(nullptr, table.Get(a));
    EXPECT_FALSE(table.Remove(a)) << "a stale id removes nothing";
    EXPECT_EQ(1U, table.Count());

    const uint32_t c = table.Add("c");
    EXPECT_EQ(table.SlotCount(), 2U) << "the freed slot is reused";
    EXPECT_NE(a, c) << "under another generation";
    EXPECT_EQ(nullptr, table.Get(a));
    EXPECT_EQ("c", *table.Get(c));
    EXPECT_EQ(nullptr, table.Get(0));
    EXPECT_EQ(nullptr, table.Get(c + 1)) << "an index past the slots";
}

TEST(SlotTable, FreedSlotsAreReusedLastFreedFirstAndClearStalesEveryId)
{
    SlotTable<std::unique_ptr<int>> table;
    std::vector<uint32_t> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(table.Add(std::make_unique<int>(i)));
    table.Remove(ids[1]);
    table.Remove(ids[3]);
    std::unique_ptr<int> moved;
    EXPECT_FALSE(table.Remove(ids[3], &moved));
    const uint32_t next = table.Add(std::make_unique<int>(7));
    EXPECT_EQ(table.IdOfSlot(3), next);
    EXPECT_EQ(7, **table.AtSlot(3));

    EXPECT_TRUE(table.Remove(ids[0], &moved));
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(0, *moved) << "the removed object is handed back";

    std::vector<int> seen;
    table.ForEach([&](uint32_t id, const std::unique_ptr<int>& v) {
        EXPECT_EQ(table.Get(id), &v);
        seen.push_back(*v);
    });
    EXPECT_EQ((std::vector<int>{2, 7}), seen);

    table.Clear();
    EXPECT_EQ(0U, table.Count());
    EXPECT_EQ(nullptr, table.Get(next));
    EXPECT_EQ(0U, handles::SlotIdLayout<20>::SlotOf(table.Add(std::make_unique<int>(9)))) << "the first slot first after a clear";
}

TEST(SlotTable, GenerationsWrapPastZeroAndAFullRangeRefusesTheAdd)
{
    // Four generation bits: generations 1..15, then 1 again; an id is never 0.
    SlotTable<int, 28> wrapping;
    uint32_t id = wrapping.Add(0);
    const uint32_t first = id;
    for (int i = 1; i <= 15; ++i)
    {
        wrapping.Remove(id);
        id = wrapping.Add(i);
        ASSERT_NE(0U, id);
        ASSERT_EQ(i % 15 + 1, int(SlotTable<int, 28>::Layout::GenerationOf(id)));
    }
    EXPECT_EQ(first, id) << "after 15 reuses the generation is back at 1";

    // Two index bits: three slots, then no more.
    SlotTable<int, 2> small;
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(0U, small.Add(i));
    EXPECT_EQ(0U, small.Add(3));
    EXPECT_EQ(3U, small.Count());
}
