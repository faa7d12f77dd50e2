// The path request queue: slots, handles across the wrap, the shared budget holding later searches
// back, results dropped when unread, stale marks and filters copied at request time.

#include <gtest/gtest.h>

#include <sstream>

#include "Runtime/NavigationKit/Crowd/PathQueue.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Tests/Runtime/NavigationKit/NavQueryTestSupport.h"

namespace
{
// One tile holding a row of `n` squares 0.04 wide along x: a search from the first to the last pops each
// square once, n iterations.
std::string StripDescription(int n)
{
    std::ostringstream d;
    d << "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 10, \"tileHeight\": 10, \"maxTiles\": 1, \"maxPolys\": " << n
      << "}, \"tiles\": [{\"x\": 0, \"y\": 0, \"verts\": [";
    for (int i = 0; i <= n; ++i)
        d << (i ? ", " : "") << "[" << i * 0.04 << ", 0, 0], [" << i * 0.04 << ", 0, 0.04]";
    d << "], \"polys\": [";
    for (int i = 0; i < n; ++i)
        d << (i ? ", " : "") << "{\"v\": [" << 2 * i << ", " << 2 * i + 1 << ", " << 2 * i + 3 << ", " << 2 * i + 2 << "]}";
    d << "]}]}";
    return d.str();
}

struct Strip
{
    NavQueryFixture f;
    std::vector<dtPolyRef> polys;
    float start[3] = {0.02f, 0, 0.02f};
    float end[3];
    explicit Strip(int n) : f(MakeQueryFixture(StripDescription(n))), end{0.04f * n - 0.02f, 0, 0.02f}
    {
        if (f.mesh)
            polys = AllPolys(*f.mesh, true);
    }
};

TEST(NavPathQueue, EightSlotsAndHandles)
{
    Strip s(10);
    ASSERT_TRUE(s.f.mesh);
    dtPathQueue queue;
    ASSERT_TRUE(queue.init(256, 4096, s.f.mesh.get()));
    const dtQueryFilter filter;
    for (dtPathQueueRef expected = 1; expected <= 8; ++expected)
        EXPECT_EQ(queue.request(s.polys[0], s.polys[9], s.start, s.end, &filter), expected);
    EXPECT_EQ(queue.request(s.polys[0], s.polys[9], s.start, s.end, &filter), DT_PATHQ_INVALID);
    EXPECT_EQ(queue.getRequestStatus(0), DT_FAILURE);
    EXPECT_EQ(queue.getRequestStatus(99), DT_FAILURE);
    EXPECT_EQ(queue.getRequestStatus(3), 0u);

    // Handles skip 0 when they wrap.
    dtPathQueue wrap;
    ASSERT_TRUE(wrap.init(16, 64, s.f.mesh.get()));
    wrap.setNextHandleForTest(0xfffffffeu);
    EXPECT_EQ(wrap.request(s.polys[0], s.polys[1], s.start, s.end, &filter), 0xfffffffeu);
    EXPECT_EQ(wrap.request(s.polys[0], s.polys[1], s.start, s.end, &filter), 0xffffffffu);
    EXPECT_EQ(wrap.request(s.polys[0], s.polys[1], s.start, s.end, &filter), 1u);
}

TEST(NavPathQueue, BudgetHoldsTheOthersBack)
{
    Strip s(250);
    ASSERT_TRUE(s.f.mesh);
    const dtQueryFilter filter;
    // The search needs 250 iterations: the whole-path request confirms it.
    {
        ASSERT_EQ(s.f.query->initSlicedFindPath(s.polys[0], s.polys[249], s.start, s.end, &filter), DT_IN_PROGRESS);
        int done = 0;
        EXPECT_EQ(s.f.query->updateSlicedFindPath(65535, &done), DT_SUCCESS);
        EXPECT_EQ(done, 250);
    }
    dtPathQueue queue;
    ASSERT_TRUE(queue.init(256, 4096, s.f.mesh.get()));
    const dtPathQueueRef longer = queue.request(s.polys[0], s.polys[249], s.start, s.end, &filter);
    const dtPathQueueRef shorter = queue.request(s.polys[0], s.polys[3], s.start, s.start, &filter);
    queue.update(100);
    EXPECT_TRUE(dtStatusInProgress(queue.getRequestStatus(longer)));
    EXPECT_EQ(queue.getRequestStatus(shorter), 0u);
    queue.update(100);
    EXPECT_TRUE(dtStatusInProgress(queue.getRequestStatus(longer)));
    EXPECT_EQ(queue.getRequestStatus(shorter), 0u);
    queue.update(100);
    EXPECT_EQ(queue.getRequestStatus(longer), DT_SUCCESS);
    // The third update's remaining 50 iterations reach the next search.
    EXPECT_EQ(queue.getRequestStatus(shorter), DT_SUCCESS);
    std::vector<dtPolyRef> path(256);
    int n = 0;
    unsigned int stamp = 0;
    ASSERT_EQ(queue.getPathResult(longer, path.data(), &n, &stamp, 256), DT_SUCCESS);
    EXPECT_EQ(n, 250);
    EXPECT_EQ(path[249], s.polys[249]);
    EXPECT_EQ(stamp, s.f.mesh->getChangeStamp());
    EXPECT_EQ(queue.getRequestStatus(longer), DT_FAILURE);
    EXPECT_EQ(queue.getPathResult(longer, path.data(), &n, &stamp, 256), DT_FAILURE);
    // A result copied into a smaller buffer.
    ASSERT_EQ(queue.getPathResult(shorter, path.data(), &n, &stamp, 2), DT_SUCCESS);
    EXPECT_EQ(n, 2);
}

TEST(NavPathQueue, UnreadResultsVanishAtTheThirdVisit)
{
    Strip s(10);
    ASSERT_TRUE(s.f.mesh);
    dtPathQueue queue;
    ASSERT_TRUE(queue.init(256, 4096, s.f.mesh.get()));
    const dtQueryFilter filter;
    const dtPathQueueRef ref = queue.request(s.polys[0], s.polys[9], s.start, s.end, &filter);
    queue.update(100);
    EXPECT_EQ(queue.getRequestStatus(ref), DT_SUCCESS);
    queue.update(100);
    queue.update(100);
    EXPECT_EQ(queue.getRequestStatus(ref), DT_SUCCESS);
    queue.update(100);
    EXPECT_EQ(queue.getRequestStatus(ref), DT_FAILURE);
    // A failed start stays as a failure until it is dropped.
    const dtPathQueueRef bad = queue.request(0, s.polys[9], s.start, s.end, &filter);
    queue.update(100);
    EXPECT_EQ(queue.getRequestStatus(bad), DT_FAILURE | DT_INVALID_PARAM);
}

TEST(NavPathQueue, StaleMarksAndCopiedFilters)
{
    Strip s(250);
    ASSERT_TRUE(s.f.mesh);
    dtPathQueue queue;
    ASSERT_TRUE(queue.init(256, 4096, s.f.mesh.get()));
    dtQueryFilter filter;
    const dtPathQueueRef ref = queue.request(s.polys[0], s.polys[249], s.start, s.end, &filter);
    // Excluding every polygon after the request changes nothing for the queued search.
    filter.setIncludeFlags(0);
    queue.setStaleInProgress(ref);
    queue.update(100);
    queue.setStaleInProgress(ref);
    queue.update(1000);
    ASSERT_EQ(queue.getRequestStatus(ref), DT_SUCCESS);
    std::vector<dtPolyRef> path(256);
    int n = 0;
    unsigned int stamp = 99;
    ASSERT_EQ(queue.getPathResult(ref, path.data(), &n, &stamp, 256), DT_SUCCESS);
    EXPECT_EQ(n, 250);
    EXPECT_EQ(stamp, 0u);
}
} // namespace
