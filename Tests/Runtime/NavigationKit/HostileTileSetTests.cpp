// Damaged and hostile tile sets: every fixture cut at each byte, and seeded random corruptions in both
// byte orders, give either a loaded mesh or a refusal, never a crash (the tests run under ASan/UBSan).

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "Runtime/NavigationKit/NavMesh.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"

namespace
{
// What a loader does with stored bytes: validate, load, then walk everything a query would touch.
bool LoadAndWalk(const std::vector<uint8_t>& bytes)
{
    if (dtStatusFailed(dtValidateTileSet(bytes.data(), (int)bytes.size())))
        return false;
    dtNavMesh* mesh = dtAllocNavMesh();
    const bool loaded = dtStatusSucceed(mesh->initTiles(bytes.data(), (int)bytes.size()));
    if (loaded)
    {
        mesh->resetMutableState();
        for (int i = 0; i < mesh->getMaxTiles(); ++i)
        {
            const dtMeshTile* tile = mesh->getTile(i);
            if (tile->header == nullptr)
                continue;
            const dtPolyRef base = mesh->getPolyRefBase(tile);
            for (int p = 0; p < tile->header->polyCount; ++p)
            {
                float a[3], b[3];
                mesh->getOffMeshConnectionPolyEndPoints(0, base | (dtPolyRef)p, a, b);
                mesh->activateOffMeshLink(base | (dtPolyRef)p, false);
                for (unsigned int l = tile->polys[p].firstLink; l != DT_NULL_LINK; l = tile->links[l].next)
                    EXPECT_TRUE(mesh->isValidPolyRef(tile->links[l].ref));
            }
        }
    }
    dtFreeNavMesh(mesh);
    return loaded;
}

std::vector<std::vector<uint8_t>> Fixtures(bool bigEndian)
{
    return {BakeTileSet(LinkedFixtureDescription(), bigEndian), BakeTileSet(GridFixtureDescription(2, 2, 2, true), bigEndian)};
}

TEST(HostileTileSet, EveryTruncationIsRefused)
{
    for (const std::vector<uint8_t>& set : Fixtures(false))
    {
        ASSERT_FALSE(set.empty());
        EXPECT_TRUE(LoadAndWalk(set));
        for (size_t n = 0; n < set.size(); ++n)
        {
            std::vector<uint8_t> cut(set.begin(), set.begin() + n);
            EXPECT_FALSE(LoadAndWalk(cut)) << n;
        }
    }
}

TEST(HostileTileSet, TruncatedOtherByteOrderIsRefused)
{
    for (const std::vector<uint8_t>& set : Fixtures(true))
        for (size_t n = 0; n < set.size(); ++n)
        {
            std::vector<uint8_t> cut(set.begin(), set.begin() + n);
            if (dtNavMeshSetToMachineEndian(cut.data(), (int)cut.size()))
                ADD_FAILURE() << "a cut set converted whole at " << n;
            EXPECT_FALSE(LoadAndWalk(cut)) << n;
        }
}

TEST(HostileTileSet, RandomCorruptionsNeverCrash)
{
    std::mt19937 random(20261217);
    int loaded = 0, refused = 0;
    for (bool bigEndian : {false, true})
        for (const std::vector<uint8_t>& set : Fixtures(bigEndian))
            for (int round = 0; round < 2500; ++round)
            {
                std::vector<uint8_t> bytes = set;
                const int edits = 1 + (int)(random() % 4);
                for (int e = 0; e < edits; ++e)
                {
                    const size_t at = random() % bytes.size();
                    switch (random() % 4)
                    {
                    case 0: bytes[at] ^= (uint8_t)(1u << (random() % 8)); break;
                    case 1: bytes[at] = (uint8_t)random(); break;
                    default:
                    {
                        static const int32_t kValues[] = {0, -1, 1, 0x7fffffff, (int32_t)0x80000000, 0xffff, 0x8000, 255};
                        const size_t word = (at & ~size_t(3)) + 4 <= bytes.size() ? (at & ~size_t(3)) : 0;
                        const int32_t v = kValues[random() % 8];
                        std::memcpy(bytes.data() + word, &v, 4);
                    }
                    }
                }
                if (bigEndian && !dtNavMeshSetToMachineEndian(bytes.data(), (int)bytes.size()))
                {
                    ++refused;
                    continue;
                }
                (LoadAndWalk(bytes) ? loaded : refused)++;
            }
    // Both outcomes occur: corruptions of floats and unused bytes still load.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}
} // namespace
