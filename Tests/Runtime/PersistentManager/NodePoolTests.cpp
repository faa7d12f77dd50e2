// The node pool behind the activation queue: nodes of several sizes, sizes beyond its pools, and giving
// the blocks back only once nothing is in use.

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <map>
#include <vector>

#include "Runtime/PersistentManager/NodePool.h"

TEST(NodePoolTest, NodesOfManySizesComeBackAndAreReleasedOnlyWhenUnused)
{
    // Four pooled sizes, a fifth size once the pools are taken, and one above the pooled limit.
    const size_t sizes[] = { 24, 48, 56, 72, 40, NodePool::kMaxNodeSize + 8 };
    NodePool pool(kMemSerialization);
    std::vector<std::pair<void*, size_t>> nodes;
    for (int round = 0; round < 3; ++round)
        for (size_t size : sizes)
        {
            void* node = pool.Allocate(size);
            ASSERT_NE(nullptr, node);
            std::memset(node, 0xA5, size);
            nodes.emplace_back(node, size);
        }
    // Every node is distinct (a free list handed out twice would overlap here).
    for (size_t i = 0; i < nodes.size(); ++i)
        for (size_t j = i + 1; j < nodes.size(); ++j)
            EXPECT_NE(nodes[i].first, nodes[j].first);
    EXPECT_EQ(12u, pool.GetNodesInUse());

    for (size_t i = 1; i < nodes.size(); ++i)
        pool.Deallocate(nodes[i].first, nodes[i].second);
    pool.ReleaseIfUnused();
    // One pooled node is still in use: its block must survive the release.
    std::memset(nodes[0].first, 0x5A, nodes[0].second);
    EXPECT_EQ(1u, pool.GetNodesInUse());
    pool.Deallocate(nodes[0].first, nodes[0].second);
    pool.ReleaseIfUnused();
    EXPECT_EQ(0u, pool.GetNodesInUse());
    // Usable again after the release.
    void* again = pool.Allocate(24);
    ASSERT_NE(nullptr, again);
    pool.Deallocate(again, 24);
}

TEST(NodePoolTest, ContainersOnThePoolBehaveAsUsual)
{
    NodePool pool(kMemSerialization);
    {
        std::list<int, NodePoolAllocator<int>> queue{ NodePoolAllocator<int>(pool) };
        std::map<int, int, std::less<int>, NodePoolAllocator<std::pair<const int, int>>> index{ NodePoolAllocator<std::pair<const int, int>>(pool) };
        for (int i = 0; i < 5000; ++i)
        {
            queue.push_back(i);
            index[i] = i * 3;
        }
        for (int i = 0; i < 5000; i += 2)
        {
            queue.pop_front();
            index.erase(i);
        }
        EXPECT_EQ(2500u, queue.size());
        EXPECT_EQ(2500, queue.front());
        EXPECT_EQ(3 * 4999, index.at(4999));
        EXPECT_EQ(0u, index.count(4998));
        EXPECT_EQ(5000u, pool.GetNodesInUse());
    }
    EXPECT_EQ(0u, pool.GetNodesInUse());
    pool.ReleaseIfUnused();
}
