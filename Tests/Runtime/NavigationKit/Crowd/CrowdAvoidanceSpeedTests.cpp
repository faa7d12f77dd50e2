// The crowd's avoidance keeps every agent at or below its maximum speed: four agents meeting in the middle
// of an open grid from four sides, with adaptive and with grid sampling and with separation pushing
// them, never choose or take a velocity faster than they may, give or take the sampling's own margin
// (a thousandth for the adaptive pattern, half a cell for the grid: 2 vmax (1 - bias) / (size - 1) / 2).

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/NavigationKit/Crowd/Crowd.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"
#include "Tests/Runtime/NavigationKit/NavQueryTestSupport.h"

TEST(NavCrowdAvoidance, AvoidingAgentsStayAtOrBelowTheirMaximumSpeed)
{
    struct Case { const char* name; int gridSize; unsigned char flags; float margin; };
    const Case cases[] = {
        {"adaptive sampling", 0, DT_CROWD_OBSTACLE_AVOIDANCE, 0.001f},
        {"grid sampling", 33, DT_CROWD_OBSTACLE_AVOIDANCE, 0.0f},
        {"adaptive sampling and separation", 0, DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION, 0.001f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavQueryFixture f = MakeQueryFixture(HoledGridDescription(2, 2, 5, 1, 0.0f, 0));
        ASSERT_TRUE(f.mesh);
        dtCrowd crowd;
        ASSERT_TRUE(crowd.init(4, 0.5f, f.mesh.get(), 1000));
        dtObstacleAvoidanceParams sampling = *crowd.getObstacleAvoidanceParams(0);
        sampling.gridSize = (unsigned char)c.gridSize;
        crowd.setObstacleAvoidanceParams(0, &sampling);
        const float ends[4][2][3] = {
            {{4, 0, 10}, {16, 0, 10}}, {{16, 0, 10.2f}, {4, 0, 10.2f}}, {{10, 0, 4}, {10, 0, 16}}, {{10.2f, 0, 16}, {10.2f, 0, 4}},
        };
        const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(1);
        const float ext[3] = {0.01f, 1.0f, 0.01f};
        int agents[4];
        for (int i = 0; i < 4; ++i)
        {
            dtCrowdAgentParams p = {};
            p.radius = 0.5f;
            p.height = 2;
            p.maxAcceleration = 20;
            p.maxSpeed = 3.0f + 0.25f * float(i);
            p.priority = 50;
            p.updateFlags = c.flags;
            p.walkableMask = 0xffffffffu;
            agents[i] = crowd.addAgent(ends[i][0], &p);
            ASSERT_GE(agents[i], 0);
            dtPolyRef ref = 0;
            float nearest[3];
            f.query->findNearestPoly(ends[i][1], ext, &filter, &ref, nearest);
            ASSERT_TRUE(crowd.requestMoveTarget(agents[i], ref, ends[i][1]));
        }
        float fastestShare = 0;
        for (int step = 0; step < 240; ++step)
        {
            crowd.update(1.0f / 30.0f, nullptr, nullptr);
            for (int i = 0; i < 4; ++i)
            {
                const dtCrowdAgent* a = crowd.getAgent(agents[i]);
                const float vmax = a->params.maxSpeed;
                const float margin = c.gridSize != 0 ? vmax * (1 - sampling.velBias) / float(c.gridSize - 1) : c.margin;
                const float speed = std::hypot(a->vel[0], a->vel[2]);
                fastestShare = std::max(fastestShare, speed / vmax);
                ASSERT_LE(speed, vmax + margin + 1e-5f) << "agent " << i << " at step " << step;
                ASSERT_LE(std::hypot(a->nvel[0], a->nvel[2]), vmax + margin + 1e-5f) << "agent " << i << " at step " << step;
            }
        }
        // They did walk at full speed somewhere.
        EXPECT_GT(fastestShare, 0.95f);
    }
}
